#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/foundation/error.h"
#include "core/models/sidebar_filter.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_channel.h"
#include "core/models/workspace_message.h"
#include "core/models/workspace_space.h"
#include "core/models/workspace_tab.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

// A JSON value that its copies share and nobody changes in place: a copy costs a reference
// count, and a save hands it to the writer's thread as it stands. A deferred value is made from
// its source when first read, once, on whichever thread reads it first: the queued user-state
// entry of a large workspace is built on the writer's thread rather than where it was queued.
class SharedJson {
  public:
    class Source {
      public:
        virtual ~Source() = default;
        virtual Json make() const = 0;
    };

    SharedJson() : value_(emptyObject()) {}
    SharedJson(Json value)  // NOLINT(google-explicit-constructor): stands in for a Json
        : value_(std::make_shared<const Json>(std::move(value))) {}
    static SharedJson deferred(std::shared_ptr<const Source> source) {
        SharedJson json;
        json.value_.reset();
        json.deferred_ = std::make_shared<Deferred>();
        json.deferred_->source = std::move(source);
        return json;
    }

    const Json& get() const {
        if (!deferred_)
            return *value_;
        std::call_once(deferred_->once, [&d = *deferred_] { d.value = d.source->make(); });
        return deferred_->value;
    }
    operator const Json&() const { return get(); }  // NOLINT(google-explicit-constructor)

    friend bool operator==(const SharedJson& a, const SharedJson& b) {
        return (a.value_ && a.value_ == b.value_) || (a.deferred_ && a.deferred_ == b.deferred_) ||
               a.get() == b.get();
    }
    friend bool operator==(const SharedJson& a, const Json& b) { return a.get() == b; }

  private:
    struct Deferred {
        std::shared_ptr<const Source> source;
        std::once_flag once;
        Json value;
    };
    static const std::shared_ptr<const Json>& emptyObject() {
        static const auto empty = std::make_shared<const Json>(Json::object());
        return empty;
    }
    std::shared_ptr<const Json> value_;
    std::shared_ptr<Deferred> deferred_;
};

// The queued user-state push that the backend has not yet acknowledged. `state` is the synced
// user-state record in its own JSON form, carried unchanged: the whole user state, which in a
// large workspace is hundreds of kilobytes, so its copies share it.
struct PersistedUserStateSyncEnvelope {
    std::uint64_t generation = 0;  // 0 is never a valid generation
    SharedJson state;

    bool operator==(const PersistedUserStateSyncEnvelope&) const = default;
};

// The device-local record of one mounted workspace: what the user made on top of the demo
// content, the selection and presentation, settings, the usage ledger and the user-state sync
// bookkeeping. Stored as one JSON object, dates as milliseconds since 1970.
//
// A record lacking any optional field is still complete; absent means "not carried". The board
// columns, calendar events, usage ledger and synced user state belong to other parts of the
// system and are carried here in their JSON forms; a record holds them only when each decodes
// in its own form (a board column, an event, the ledger, the synced user state).
struct PersistedWorkspaceState {
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    std::vector<WorkspaceChannel> customChannels;
    std::vector<WorkspaceMessage> userMessages;
    std::optional<Uuid> selectedChannelID;
    WorkspaceTab selectedTab = WorkspaceTab::channel;
    SidebarFilter sidebarFilter = SidebarFilter::all;
    bool isDriveAuthorized = false;
    std::string driveDisplayPath;
    std::vector<WorkspaceAttachment> pendingAttachments;
    std::optional<std::string> connectedFolderURL;
    std::optional<bool> isSidebarCollapsed;
    std::optional<bool> hasCompletedOnboarding;
    std::optional<std::vector<Uuid>> archivedChannelIDs;
    std::optional<std::vector<Uuid>> pinnedChannelIDs;
    // {"id", "title", "tasks": [...]}, the keys in the board records' own order.
    std::optional<std::vector<OrderedJson>> issueBoardColumns;
    std::optional<std::vector<WorkspaceSpace>> workspaceSpaces;
    std::optional<Uuid> activeSpaceID;
    std::optional<Json> agentUsageLedger;
    std::optional<double> purchasedCredits;
    std::optional<std::uint64_t> lastUserStateSyncGeneration;
    std::optional<PersistedUserStateSyncEnvelope> pendingUserStateSync;
    std::optional<std::vector<Json>> customCalendarEvents;  // {"id", "title", "start", "end", ...}
    std::optional<std::string> accountUsername;
    std::optional<std::string> accountProfileDisplayName;
    std::optional<std::string> personalizationNickname;
    std::optional<std::string> personalizationInstructions;
    std::optional<bool> memoryEnabled;
    std::optional<std::int64_t> backgroundSwatchIndex;
    std::optional<bool> motionEffectsEnabled;
    std::optional<std::string> motionEasing;  // "smooth", "gentle" or "snappy"
    // When the board was last changed (ms since 1970), so a remote board older than the local
    // one never replaces it after a relaunch.
    std::optional<std::int64_t> issueBoardStamp;
    // The file URLs attached from this device (by the composer or the files tab), sorted: only
    // these are opened or read as previews, never a URL a synced message carries.
    std::optional<std::vector<std::string>> localAttachmentURLs;

    bool operator==(const PersistedWorkspaceState&) const = default;
};

// A value that JSON cannot carry (a credit balance that is not finite): nothing is written.
class PersistedStateEncodingError : public Error {
  public:
    explicit PersistedStateEncodingError(std::string detail)
        : Error("encoding", "The workspace could not be saved."), detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

  private:
    std::string detail_;
};

// JSON text of the record. Throws PersistedStateEncodingError.
std::string encodePersistedWorkspaceState(const PersistedWorkspaceState& state);
// The same text up to the message list: every other member, then `,"userMessages":`. The list
// as encodeWorkspaceMessages writes it and a closing brace complete it (for a reader of the
// bytes that does not want the messages copied into a record first).
std::string encodePersistedWorkspaceStateHead(const PersistedWorkspaceState& state);
// Strict decoding of the JSON form; unknown keys are ignored, null reads as absent. Throws
// DecodingError. Says nothing about the limits: see PersistedWorkspaceStateValidator.
PersistedWorkspaceState decodePersistedWorkspaceState(JsonText text);

// Decides what stored bytes are.
struct PersistedWorkspaceStateValidator {
    PersistedWorkspaceStateValidator() = delete;

    enum class Classification { validVersionOne, invalid, newerVersionRequired };

    // The record when the bytes decode and every limit holds; nothing otherwise. Never throws.
    // A message longer than reply_rules::kMaxMessageCharacters code points comes back whole when
    // an earlier build's bound held it (at most that many characters and ten times as many code
    // points) and no character in it is longer than reply_rules::kAnswerCutLookBack code points.
    // Any other comes back cut to that many code points, as an answer is cut (marked
    // isCutAtLimit), instead of refusing the record.
    static std::optional<PersistedWorkspaceState> decodeValidVersionOne(ByteView bytes);
    // The same, read where the bytes lie when kJsonReadPadding of room is allocated behind them
    // (as settings data and opened cache records have) instead of copied first.
    static std::optional<PersistedWorkspaceState> decodeValidVersionOne(const Bytes& bytes);
    // validVersionOne as above; otherwise newerVersionRequired when the bytes are an object whose
    // "version" is an integral JSON number above 1; otherwise invalid. Never throws.
    static Classification classify(ByteView bytes);
    // Every limit and invariant of a version-1 record. Pure.
    static bool isSemanticallyValidVersionOne(const PersistedWorkspaceState& state);
    // The same with `customChannels` standing in for the record's own (which is then not read):
    // a save checks the store's list before the writer copies it into the record.
    static bool isSemanticallyValidVersionOne(const PersistedWorkspaceState& state,
                                              const std::vector<WorkspaceChannel>& customChannels);
    // The limits one user message keeps by itself, its attachments' included; what it must keep
    // with the rest of the record (a known channel, IDs unique) is not judged here.
    static bool isValidMessage(const WorkspaceMessage& message);
    // Calendar events that a record (or a queued user state) may carry: each decodes, IDs are
    // pairwise different, none is seeded, every title is non-blank and no event ends before it
    // starts.
    static bool satisfiesCalendarEventRule(const std::vector<Json>& events);
    // The most user messages a record holds.
    static constexpr std::size_t kMaxUserMessages = 10'000;
    // The most of the user's channels a record holds.
    static constexpr std::size_t kMaxCustomChannels = 1000;
    // The most file URLs attached from this device that a record remembers.
    static constexpr std::size_t kMaxLocalAttachmentURLs = 10'000;
};

constexpr auto enumNames(PersistedWorkspaceStateValidator::Classification) {
    using C = PersistedWorkspaceStateValidator::Classification;
    return std::array{std::pair{C::validVersionOne, "validVersionOne"},
                      std::pair{C::invalid, "invalid"},
                      std::pair{C::newerVersionRequired, "newerVersionRequired"}};
}

}  // namespace velnor
