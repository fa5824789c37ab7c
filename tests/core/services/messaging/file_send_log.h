#pragma once

// The send log in one file on a given file system, as the application's file log is, for tests
// that watch or fail its writes.

#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/messaging_json_file.h"

namespace velnor::testing_support {

class FileSendLog final : public IMessageSendLogStoring {
  public:
    FileSendLog(const std::filesystem::path& path, FileSystem& fileSystem)
        : file_(path, fileSystem) {}
    std::vector<IMessageSendLogEntry> loadEntries() override {
        return file_.load<IMessageSendLogEntry>(decodeSendLogEntry);
    }
    void record(const IMessageSendLogEntry& entry) override { recordDeferred(entry)(); }
    std::function<bool()> recordDeferred(const IMessageSendLogEntry& entry) override {
        return file_.appendDeferred(decodeSendLogEntry, writeSendLogEntryJson(entry).dump());
    }
    CancellableMutex& sendTurn() override { return file_.turn(); }

  private:
    MessagingJsonFile file_;
};

}  // namespace velnor::testing_support
