#pragma once

// The journal beside the thread file: each write of new turns appends one line to a small file
// and flushes it once, instead of replacing the whole thread file; now and then the thread file
// is rewritten whole, in the background, and the journals it holds are retired.
//
// "<file>.journal.<generation>": a header line, then one line per write, each line
// "<check> <payload>\n", the check being the first 16 hex digits of the SHA-256 of the
// generation and the payload. The journal ends at the first line that is unfinished or fails its
// check: where the last write ended or a crash cut it short, or where what a reused journal file
// held before begins (a file is reused, its space already written, so that a flush of a new line
// changes no file size). The header names the thread file the journal applies to by the SHA-256
// of its bytes ("base"), and, for a journal begun while an older one was still being folded into
// the thread file, that older journal's base ("follows"): its lines come after all of the older
// one's. Each record is an object of the thread file's own form holding the turns that write
// appended to each chat.
//
// What a start reads: the thread file, then, of the journals whose base is the thread file as it
// is, the newest, then each journal that follows it. A journal whose base is no longer the
// thread file was folded into it before a crash could remove it, and is ignored. A damaged
// header with checked lines after it, or a checked record that is no record, is named in the
// problems, and its journal is kept aside rather than removed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/messaging/inbound_thread_store.h"

namespace velnor {

struct InboundThreadFiles {
    StoredInboundThreads threads;
    // Why the thread file could not be read or decoded: then it holds nothing read here, and
    // every journal beside it counts as damaged.
    std::optional<std::string> unreadable;
    struct Journal {
        std::filesystem::path path;
        std::uint64_t generation = 0;
        bool damaged = false;
    };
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

std::filesystem::path path(const std::filesystem::path& file, std::uint64_t generation);
// The generation of a journal of `file` named `name`, or nothing for any other name.
std::optional<std::uint64_t> generationOf(const std::filesystem::path& file, std::string_view name);

// The journals of `file` on disk, oldest first.
std::vector<std::pair<std::uint64_t, std::filesystem::path>> list(
    const std::filesystem::path& file);

// 64 hex digits of the SHA-256 of `bytes`: how a header names a thread file.
std::string digest(std::string_view bytes);

std::string headerLine(std::uint64_t generation, std::string_view base,
                       std::optional<std::string_view> follows);
// `turns` holds each chat's new turns, oldest first.
std::string recordLine(std::uint64_t generation, const StoredInboundThreads& turns);

}  // namespace inbound_journal

}  // namespace velnor
