#pragma once

// The append-only send log of the outside channels: one entry per outcome of a send attempt (and
// per route and ladder outcome), keyed by a one-way hash of the recipient, never the address.
// The iMessage rails count only "sent" entries; the ladder counts only its own.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/platform/json/json_document.h"
#include "core/services/messaging/messaging_json_file.h"

namespace velnor {

struct IMessageSendLogEntry {
    // 64 lower-case hexadecimal digits (IMessageSendRails::recipientHash).
    std::string recipientHash;
    Timestamp sentAt;
    // "sent", "unreachable", "http-503", "messages-app-not-running", or a router or ladder
    // outcome.
    std::string outcome;

    bool operator==(const IMessageSendLogEntry&) const = default;
};

// The stored form: {"recipientHash": ..., "sentAt": seconds since 2001, "outcome": ...}; all
// three keys are required and others ignored.
Json writeSendLogEntryJson(const IMessageSendLogEntry& entry);
IMessageSendLogEntry decodeSendLogEntry(const JsonValue& record);
// A whole log file's text decoded; DecodingError for anything but an array of entries.
std::vector<IMessageSendLogEntry> decodeSendLog(std::string_view text);

// Where send outcomes are kept. Neither operation fails towards the caller.
// What the send rails ask of the log before a send: how many texts went out since a moment, and
// when the last one did.
struct IMessageSendLogSummary {
    std::int64_t sentSince = 0;
    std::optional<Timestamp> latestSent;
    bool operator==(const IMessageSendLogSummary&) const = default;
};

class IMessageSendLogStoring {
  public:
    // The outcome of a text that went out.
    static constexpr std::string_view sentOutcome = "sent";

    virtual ~IMessageSendLogStoring() = default;
    // Every entry, in the order recorded.
    virtual std::vector<IMessageSendLogEntry> loadEntries() = 0;
    // The sends since `cutoff` (inclusive) and the latest send; by default over `loadEntries()`.
    virtual IMessageSendLogSummary summarize(Timestamp cutoff);
    // Appends one entry; a write that cannot be done is dropped (and logged).
    virtual void record(const IMessageSendLogEntry& entry) = 0;
    // The same, returning the wait until it is stored instead of waiting, so a caller can wait
    // for another store's write at the same time; the wait answers whether the entry was stored
    // (a file log's write may fail). By default it is stored before this returns.
    virtual std::function<bool()> recordDeferred(const IMessageSendLogEntry& entry) {
        record(entry);
        return [] { return true; };
    }
    // The turn that makes a cap check, the spacing wait, the send and its record one step per
    // log: every store object over the same log shares it.
    virtual CancellableMutex& sendTurn() = 0;
};

class InMemoryIMessageSendLog final : public IMessageSendLogStoring {
  public:
    explicit InMemoryIMessageSendLog(std::vector<IMessageSendLogEntry> entries = {});

    std::vector<IMessageSendLogEntry> loadEntries() override;
    // Without copying the log: the send times are kept in order beside it.
    IMessageSendLogSummary summarize(Timestamp cutoff) override;
    void record(const IMessageSendLogEntry& entry) override;
    CancellableMutex& sendTurn() override { return turn_; }

  private:
    void noteSend(const IMessageSendLogEntry& entry);

    std::mutex mutex_;
    // Deques: a growing log never moves what it holds while its lock is taken.
    std::deque<IMessageSendLogEntry> entries_;
    std::deque<Timestamp> sendTimes_;  // ascending
    CancellableMutex turn_;
};

// The log in one JSON file. Every object over the same path shares one file object, so records
// made through different objects never lose each other.
class JSONFileIMessageSendLog final : public IMessageSendLogStoring {
  public:
    static constexpr std::string_view kFileName = "imessage-send-log.json";

    explicit JSONFileIMessageSendLog(const std::filesystem::path& fileURL);
    // Over a file object made apart from the process's one for its path (a bench's, over a file
    // system of its own): the caller sees that no other object writes that file.
    explicit JSONFileIMessageSendLog(std::shared_ptr<MessagingJsonFile> file);

    // "imessage-send-log.json" in the application-support folder; nothing without one.
    static std::optional<std::filesystem::path> defaultURL();

    const std::filesystem::path& fileURL() const { return file_->path(); }

    std::vector<IMessageSendLogEntry> loadEntries() override;
    void record(const IMessageSendLogEntry& entry) override;
    std::function<bool()> recordDeferred(const IMessageSendLogEntry& entry) override;
    CancellableMutex& sendTurn() override { return file_->turn(); }

  private:
    std::shared_ptr<MessagingJsonFile> file_;
};

// The file log at its default place; an in-memory log (and a warning) without an
// application-support folder.
std::shared_ptr<IMessageSendLogStoring> makeDefaultIMessageSendLog();

}  // namespace velnor
