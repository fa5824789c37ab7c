// The send log's journal, as a crash or a damaged disk leaves it beside the log: a start reads
// entries, never a crash, and reading changes no file; a log that appends over it and ends
// leaves a file of what was read and the new entry, in order, with no journal beside it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/services/messaging/file_journal.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/messaging_json_file.h"
#include "file_store_check.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> outcomes(const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& entry : velnor::MessagingJsonFile(file).load<velnor::IMessageSendLogEntry>(
             velnor::decodeSendLogEntry))
        out.push_back(entry.outcome);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = velnor_fuzz::workFolder() / "send-log";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "imessage-send-log.json";
    // The log as a first write leaves it; the input is the journal beside it.
    const std::string base = R"([{"outcome":"sent","recipientHash":"h","sentAt":1.0}])";
    const fs::path journal = velnor::file_journal::path(file, 1);
    const std::string journalBytes =
        velnor::file_journal::headerLine(1, velnor::file_journal::digest(base), std::nullopt) +
        std::string(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << base;
    std::ofstream(journal, std::ios::binary) << journalBytes;

    const auto first = outcomes(file);
    if (first.empty() || first.front() != "sent" || outcomes(file) != first)
        std::abort();
    if (velnor_fuzz::contents(file) != base || velnor_fuzz::contents(journal) != journalBytes)
        std::abort();  // reading changed a file
    {
        velnor::MessagingJsonFile log(file);
        log.append(velnor::decodeSendLogEntry,
                   R"({"outcome":"after","recipientHash":"h","sentAt":2.0})");
    }
    auto expected = first;
    expected.push_back("after");
    if (velnor::decodeSendLog(velnor_fuzz::contents(file)).size() != expected.size() ||
        outcomes(file) != expected || !velnor::file_journal::list(file).empty())
        std::abort();  // the end lost, made up or reordered an entry, or left a journal
    return 0;
}
