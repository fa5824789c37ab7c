#pragma once

// The research job store: at most one run per surface event, each record moved through its states
// as the caller reports a run's and a delivery's progress, dropped after thirty days, silent runs
// and deliveries turned into outcome-unknown, and everything erasable together with the partition
// key. Identifiers are never kept: records hold HMAC-SHA256 pseudonyms under a secret partition
// key that lives in the keychain.
//
// Each operation runs alone from start to end under the store's one lock, so none works from a
// record list that another is about to replace. The persister is called under that lock; it must
// not call back into the store. No operation throws; failures come back in the result values.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/storage/keychain_storing.h"
#include "core/services/research/research_job_records.h"

namespace velnor {

// Loads and saves the whole record list.
class ResearchJobRecordPersisting {
  public:
    virtual ~ResearchJobRecordPersisting() = default;
    virtual std::vector<ResearchJobRecord> loadResearchJobRecords() = 0;
    // False when the list was not stored; the previous list then stays.
    virtual bool saveResearchJobRecords(const std::vector<ResearchJobRecord>& records) = 0;
};

// Records in the process's memory, lost at exit. Safe from any thread.
class ResearchJobMemoryRecordStore final : public ResearchJobRecordPersisting {
  public:
    explicit ResearchJobMemoryRecordStore(std::vector<ResearchJobRecord> records = {})
        : records_(std::move(records)) {}

    std::vector<ResearchJobRecord> loadResearchJobRecords() override;
    bool saveResearchJobRecords(const std::vector<ResearchJobRecord>& records) override;
    void setFailsWrites(bool failsWrites);

  private:
    std::mutex mutex_;
    std::vector<ResearchJobRecord> records_;
    bool failsWrites_ = false;
};

class ResearchJobStore {
  public:
    using State = ResearchJobState;
    using Record = ResearchJobRecord;
    using ModeCPartitionBinding = ResearchModeCPartitionBinding;
    using StoreError = ResearchJobStoreError;
    using Reservation = ResearchJobReservation;
    using Transition = ResearchJobTransition;
    using PartitionKey = std::array<std::uint8_t, 32>;

    struct Partitions {
        std::string subject;    // "macsub_v1_" + 64 hex
        std::string workspace;  // "macwsp_v1_" + 64 hex
        std::string channel;    // "macchn_v1_" + 64 hex
        bool operator==(const Partitions&) const = default;
    };

    static constexpr std::int64_t recordLifetimeSeconds = 2592000;
    static constexpr std::int64_t abandonedSeconds = 300;
    static constexpr std::string_view partitionHMACPrefix = "velnor-research-mode-a-delivery-v1";
    static constexpr std::string_view deliveryIDPrefix = "velnor-research-delivery-id-v1";
    static constexpr std::string_view subjectPartitionPrefix = "macsub_v1_";
    static constexpr std::string_view workspacePartitionPrefix = "macwsp_v1_";
    static constexpr std::string_view channelPartitionPrefix = "macchn_v1_";
    static constexpr std::string_view surfaceEventKeyPrefix = "macevt_v1_";
    static constexpr std::string_view deliveryIDValuePrefix = "dly1_";
    static constexpr std::string_view surfaceName = "direct_jwt";
    static constexpr std::string_view keychainAccount = "research-delivery-partition-v1";
    static constexpr std::size_t partitionKeyByteCount = 32;
    static constexpr std::size_t partitionKeyEncodedLength = 43;

    struct Dependencies {
        KeychainStoring& keychain;
        std::string keychainService;
        ResearchJobRecordPersisting& records;
        const Clock& clock;
        // Whether research content exists outside the record list; asked only before a new
        // partition key would be made. Without one, nothing else exists.
        std::function<bool()> existingResearchContentProbe = [] { return false; };
    };

    explicit ResearchJobStore(Dependencies dependencies);

    std::variant<Partitions, StoreError> partitions(const Uuid& subjectUserID,
                                                    const Uuid& workspaceID, const Uuid& threadID);
    std::variant<std::string, StoreError> surfaceEventKey(const Uuid& subjectUserID,
                                                          const Uuid& workspaceID,
                                                          const Uuid& threadID,
                                                          const Uuid& surfaceEventID,
                                                          std::int64_t eventCreatedAt);

    Reservation reserveRun(const Uuid& subjectUserID, const Uuid& workspaceID, const Uuid& threadID,
                           const Uuid& surfaceEventID, std::int64_t eventCreatedAt);
    Transition recordNonresearchComplete(std::string_view surfaceEventKey);
    Transition recordRunOutcomeUnknown(std::string_view surfaceEventKey);
    Transition recordDeliveryReady(std::string_view surfaceEventKey, std::string_view operationID,
                                   std::string_view deliveryText);
    Transition beginDelivery(std::string_view surfaceEventKey, std::string_view deliveryID);
    Transition markDelivered(std::string_view surfaceEventKey, std::string_view deliveryID);
    Transition markDeliveryOutcomeUnknown(std::string_view surfaceEventKey);

    std::optional<Record> record(std::string_view surfaceEventKey);
    std::vector<Record> liveRecords();
    std::vector<Record> resumableRecords();
    std::vector<Record> prune();
    std::vector<Record> repairAbandoned();
    // True only when the records are gone and the partition key item is confirmed removed.
    bool eraseIdentity();

    static std::string digest(std::string_view deliveryText);
    static std::string deliveryID(std::string_view surface, std::string_view surfaceEventKey,
                                  std::string_view operationID, std::string_view digest);
    static std::optional<PartitionKey> decodeCanonicalPartitionKey(std::string_view text);
    static std::string encodePartitionKey(const PartitionKey& key);
    static std::string hexString(ByteView bytes);

  private:
    using Change = std::function<bool(Record&)>;  // false: declines

    std::int64_t nowSeconds() const;
    std::vector<Record> prunedRecordsLocked(std::int64_t now);
    std::variant<PartitionKey, StoreError> partitionKeyLocked();
    std::variant<Partitions, StoreError> partitionsLocked(const Uuid& s, const Uuid& w,
                                                          const Uuid& t);
    std::variant<std::string, StoreError> surfaceEventKeyLocked(const Uuid& s, const Uuid& w,
                                                                const Uuid& t, const Uuid& e,
                                                                std::int64_t createdAt);
    Transition transition(std::string_view key, std::initializer_list<State> from, Change apply);

    KeychainStoring& keychain_;
    std::string keychainService_;
    ResearchJobRecordPersisting& records_;
    const Clock& clock_;
    std::function<bool()> probe_;

    std::mutex mutex_;
    std::optional<PartitionKey> cachedKey_;
};

// Each partition under its own name; all three are required when read.
void to_json(Json& j, const ResearchJobStore::Partitions& partitions);
void from_json(const Json& j, ResearchJobStore::Partitions& partitions);

}  // namespace velnor
