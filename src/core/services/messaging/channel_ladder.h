#pragma once

// A channel made of other channels, its rungs, tried in order. The first rung (iMessage) texts
// only people who texted first; when it refuses a recipient for exactly that reason the ladder
// escalates to the later rungs (SMS), within a cap on escalated sends per rolling 24 hours, and
// remembers per recipient which later rung last worked.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/json/json_document.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/messaging/messaging_json_file.h"

namespace velnor {

struct ChannelLadderPreference {
    std::string recipientHash;  // of the normalised address
    std::string channelID;      // the rung that last delivered an escalated send
    Timestamp decidedAt;

    bool operator==(const ChannelLadderPreference&) const = default;
};

// The stored form: {"recipientHash", "channelID", "decidedAt" (seconds since 2001)}, all required.
Json writeChannelPreferenceJson(const ChannelLadderPreference& preference);
ChannelLadderPreference decodeChannelPreference(const JsonValue& record);
std::vector<ChannelLadderPreference> decodeChannelPreferences(std::string_view text);

// The per-recipient memory of the ladder. Never fails towards the caller.
class ChannelPreferenceStoring {
  public:
    virtual ~ChannelPreferenceStoring() = default;
    virtual std::optional<ChannelLadderPreference> preference(std::string_view recipientHash) = 0;
    // Replaces any earlier preference of the same recipient; the new one goes last.
    virtual void record(const ChannelLadderPreference& preference) = 0;
    virtual std::vector<ChannelLadderPreference> allPreferences() = 0;
};

class InMemoryChannelPreferenceStore final : public ChannelPreferenceStoring {
  public:
    explicit InMemoryChannelPreferenceStore(std::vector<ChannelLadderPreference> preferences = {});

    std::optional<ChannelLadderPreference> preference(std::string_view recipientHash) override;
    void record(const ChannelLadderPreference& preference) override;
    std::vector<ChannelLadderPreference> allPreferences() override;

  private:
    std::mutex mutex_;
    std::vector<ChannelLadderPreference> preferences_;
};

class JSONFileChannelPreferenceStore final : public ChannelPreferenceStoring {
  public:
    static constexpr std::string_view kFileName = "channel-preferences.json";

    explicit JSONFileChannelPreferenceStore(const std::filesystem::path& fileURL);

    // "channel-preferences.json" in the application-support folder; nothing without one.
    static std::optional<std::filesystem::path> defaultURL();

    const std::filesystem::path& fileURL() const { return file_->path(); }

    std::optional<ChannelLadderPreference> preference(std::string_view recipientHash) override;
    void record(const ChannelLadderPreference& preference) override;
    std::vector<ChannelLadderPreference> allPreferences() override;

  private:
    std::shared_ptr<MessagingJsonFile> file_;
};

// The file store at its default place; an in-memory store (and a warning) without an
// application-support folder.
std::shared_ptr<ChannelPreferenceStoring> makeDefaultChannelPreferenceStore();

class ChannelLadder final : public MessagingChannel {
  public:
    static constexpr std::string_view channelID = "ladder";
    static constexpr int defaultMaxEscalatedSendsPer24Hours = 20;
    static constexpr std::chrono::seconds rollingWindow{86'400};

    // The send-log outcomes the ladder writes (and counts: only its own).
    struct Outcome {
        static constexpr std::string_view escalatedSend = "sent-via-sms";
        static constexpr std::string_view escalationRefusedByCap = "escalation-cap-exceeded";
        static constexpr std::string_view escalationFailed = "escalation-failed";
    };

    struct Dependencies {
        std::vector<std::shared_ptr<MessagingChannel>> rungs;  // the first is the primary
        std::shared_ptr<ChannelPreferenceStoring> preferences;
        std::shared_ptr<IMessageSendLogStoring> log;
        const Clock& clock;
        int maxEscalatedSendsPer24Hours = defaultMaxEscalatedSendsPer24Hours;
    };

    explicit ChannelLadder(Dependencies dependencies);

    std::string_view id() const override { return channelID; }
    std::string_view displayName() const override { return "Velnor messaging"; }
    // No rungs: providerNotConfigured; nothing when some rung can be tried; else the first
    // rung's reason.
    std::optional<AvailabilityReason> unavailableReason() const override;
    // The delivering rung's receipt, unchanged. Only recipientNeverInbound from the first rung
    // escalates; every other failure of it reaches the caller as thrown.
    MessagingReceipt send(const std::string& to, const std::string& body,
                          std::stop_token stop) override;

  private:
    Dependencies deps_;
};

}  // namespace velnor
