#include "core/services/messaging/imessage_send_log.h"

#include <algorithm>

#include "core/foundation/log.h"

namespace velnor {

Json writeSendLogEntryJson(const IMessageSendLogEntry& entry) {
    return Json{{"recipientHash", entry.recipientHash},
                {"sentAt", referenceDateSeconds(entry.sentAt)},
                {"outcome", entry.outcome}};
}

IMessageSendLogEntry decodeSendLogEntry(const JsonValue& record) {
    requireObject(record);
    return {required<std::string>(record, "recipientHash"), requiredReferenceDate(record, "sentAt"),
            required<std::string>(record, "outcome")};
}

std::vector<IMessageSendLogEntry> decodeSendLog(std::string_view text) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    if (!root.isArray())
        throw DecodingError("expected an array");
    std::vector<IMessageSendLogEntry> out;
    out.reserve(root.size());
    for (const JsonValue element : root)
        out.push_back(decodeSendLogEntry(element));
    return out;
}

IMessageSendLogSummary IMessageSendLogStoring::summarize(Timestamp cutoff) {
    IMessageSendLogSummary summary;
    for (const auto& entry : loadEntries()) {
        if (entry.outcome != sentOutcome)
            continue;
        if (entry.sentAt >= cutoff)
            ++summary.sentSince;
        if (!summary.latestSent || entry.sentAt > *summary.latestSent)
            summary.latestSent = entry.sentAt;
    }
    return summary;
}

InMemoryIMessageSendLog::InMemoryIMessageSendLog(std::vector<IMessageSendLogEntry> entries)
    : entries_(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end())) {
    for (const auto& entry : entries_)
        noteSend(entry);
}

std::vector<IMessageSendLogEntry> InMemoryIMessageSendLog::loadEntries() {
    std::lock_guard guard(mutex_);
    return {entries_.begin(), entries_.end()};
}

IMessageSendLogSummary InMemoryIMessageSendLog::summarize(Timestamp cutoff) {
    std::lock_guard guard(mutex_);
    IMessageSendLogSummary summary;
    const auto since = std::lower_bound(sendTimes_.begin(), sendTimes_.end(), cutoff);
    summary.sentSince = static_cast<std::int64_t>(sendTimes_.end() - since);
    if (!sendTimes_.empty())
        summary.latestSent = sendTimes_.back();
    return summary;
}

void InMemoryIMessageSendLog::record(const IMessageSendLogEntry& entry) {
    std::lock_guard guard(mutex_);
    entries_.push_back(entry);
    noteSend(entry);
}

void InMemoryIMessageSendLog::noteSend(const IMessageSendLogEntry& entry) {
    if (entry.outcome != sentOutcome)
        return;
    // Sends are recorded in time order, so this is nearly always the end.
    sendTimes_.insert(std::upper_bound(sendTimes_.begin(), sendTimes_.end(), entry.sentAt),
                      entry.sentAt);
}

JSONFileIMessageSendLog::JSONFileIMessageSendLog(const std::filesystem::path& fileURL)
    : file_(MessagingJsonFile::at(fileURL)) {}

JSONFileIMessageSendLog::JSONFileIMessageSendLog(std::shared_ptr<MessagingJsonFile> file)
    : file_(std::move(file)) {}

std::optional<std::filesystem::path> JSONFileIMessageSendLog::defaultURL() {
    return messagingFilePath(kFileName);
}

std::vector<IMessageSendLogEntry> JSONFileIMessageSendLog::loadEntries() {
    return file_->load<IMessageSendLogEntry>(decodeSendLogEntry);
}

void JSONFileIMessageSendLog::record(const IMessageSendLogEntry& entry) {
    recordDeferred(entry)();
}

std::function<bool()> JSONFileIMessageSendLog::recordDeferred(const IMessageSendLogEntry& entry) {
    return file_->appendDeferred(
        decodeSendLogEntry,
        writeSendLogEntryJson(entry).dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::shared_ptr<IMessageSendLogStoring> makeDefaultIMessageSendLog() {
    if (const auto path = JSONFileIMessageSendLog::defaultURL())
        return std::make_shared<JSONFileIMessageSendLog>(*path);
    log::warning("messaging", "no application-support folder; the send log stays in memory");
    return std::make_shared<InMemoryIMessageSendLog>();
}

}  // namespace velnor
