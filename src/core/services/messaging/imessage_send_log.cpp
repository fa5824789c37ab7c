#include "core/services/messaging/imessage_send_log.h"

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

InMemoryIMessageSendLog::InMemoryIMessageSendLog(std::vector<IMessageSendLogEntry> entries)
    : entries_(std::move(entries)) {}

std::vector<IMessageSendLogEntry> InMemoryIMessageSendLog::loadEntries() {
    std::lock_guard guard(mutex_);
    return entries_;
}

void InMemoryIMessageSendLog::record(const IMessageSendLogEntry& entry) {
    std::lock_guard guard(mutex_);
    entries_.push_back(entry);
}

JSONFileIMessageSendLog::JSONFileIMessageSendLog(const std::filesystem::path& fileURL)
    : file_(MessagingJsonFile::at(fileURL)) {}

std::optional<std::filesystem::path> JSONFileIMessageSendLog::defaultURL() {
    return messagingFilePath(kFileName);
}

std::vector<IMessageSendLogEntry> JSONFileIMessageSendLog::loadEntries() {
    return file_->load<IMessageSendLogEntry>(decodeSendLogEntry);
}

void JSONFileIMessageSendLog::record(const IMessageSendLogEntry& entry) {
    file_->append(decodeSendLogEntry, writeSendLogEntryJson(entry).dump(
                                          -1, ' ', false, Json::error_handler_t::replace));
}

std::shared_ptr<IMessageSendLogStoring> makeDefaultIMessageSendLog() {
    if (const auto path = JSONFileIMessageSendLog::defaultURL())
        return std::make_shared<JSONFileIMessageSendLog>(*path);
    log::warning("messaging", "no application-support folder; the send log stays in memory");
    return std::make_shared<InMemoryIMessageSendLog>();
}

}  // namespace velnor
