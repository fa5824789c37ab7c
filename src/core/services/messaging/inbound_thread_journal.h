#pragma once

// The journal beside the thread file (see file_journal.h): each write of new turns appends one
// line to it instead of replacing the whole thread file. Each record is an object of the thread
// file's own form holding the turns that write appended to each chat.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/services/messaging/file_journal.h"
#include "core/services/messaging/inbound_thread_store.h"

namespace velnor {

struct InboundThreadFiles {
    StoredInboundThreads threads;
    // Why the thread file could not be read or decoded: then it holds nothing read here, and
    // every journal beside it counts as damaged.
    std::optional<std::string> unreadable;
    using Journal = FileJournals::Journal;
    // Every journal file found, applied or not, oldest first.
    std::vector<Journal> journals;
    std::size_t appliedRecords = 0;
    // Damaged headers and records, for the log.
    std::vector<std::string> problems;
};

// Reads the thread file and its journals without changing either. Turns beyond `maxTurns` per
// chat are dropped as each record is applied, as the store drops them.
InboundThreadFiles readInboundThreadFiles(const std::filesystem::path& file, std::size_t maxTurns);

namespace inbound_journal {

using file_journal::digest;
using file_journal::generationOf;
using file_journal::headerLine;
using file_journal::list;
using file_journal::path;

// `turns` holds each chat's new turns, oldest first.
std::string recordLine(std::uint64_t generation, const StoredInboundThreads& turns);

}  // namespace inbound_journal

}  // namespace velnor
