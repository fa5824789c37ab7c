// The inbound thread file's journal, as a crash or a damaged disk leaves it beside the file: a
// start reads threads and problems, never a crash, and reading changes nothing; a store opened
// over it holds what the read found, and what it folds in at its close reads back the same.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/services/messaging/inbound_thread_journal.h"
#include "file_store_check.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kMaxTurns = 8;
    const fs::path folder = velnor_fuzz::workFolder() / "threads";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "inbound-threads.json";
    // The thread file as a first write leaves it; the input is the journal beside it.
    const std::string base = R"({"chat":[{"role":"user","content":"hi"}]})";
    std::ofstream(file, std::ios::binary) << base;
    std::ofstream(velnor::inbound_journal::path(file, 1), std::ios::binary)
        << velnor::inbound_journal::headerLine(1, velnor::inbound_journal::digest(base),
                                               std::nullopt)
        << std::string(reinterpret_cast<const char*>(data), size);

    const auto first = velnor::readInboundThreadFiles(file, kMaxTurns);
    if (velnor::readInboundThreadFiles(file, kMaxTurns).threads != first.threads)
        std::abort();  // reading changed what is read
    for (const auto& [chatId, turns] : first.threads)
        if (turns.size() > kMaxTurns)
            std::abort();
    {
        velnor::JSONFileInboundThreadStore store(file, static_cast<int>(kMaxTurns));
        for (const auto& [chatId, turns] : first.threads)
            if (store.history(chatId, static_cast<int>(kMaxTurns)).size() != turns.size())
                std::abort();
    }
    if (velnor::readInboundThreadFiles(file, kMaxTurns).threads != first.threads)
        std::abort();  // the close lost or made up a turn
    return 0;
}
