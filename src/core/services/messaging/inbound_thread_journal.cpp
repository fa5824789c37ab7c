/*
 * Encodes a batch of new turns as one journal line, and rebuilds the threads from the thread file
 * and its journals. The file is decoded first, then each record adds its turns to the end of their
 * chats. A missing file is no failure, while one that cannot be read or decoded is reported in the
 * result.
 */
#include "core/services/messaging/inbound_thread_journal.h"

#include <iterator>
#include <utility>

#include "core/platform/storage/atomic_file.h"
#include "core/services/people/json_list_file.h"

namespace velnor {

namespace inbound_journal {

std::string recordLine(std::uint64_t generation, const StoredInboundThreads& turns) {
    return file_journal::recordLine(generation, encodeInboundThreads(turns));
}

}  // namespace inbound_journal

InboundThreadFiles readInboundThreadFiles(const std::filesystem::path& file, std::size_t maxTurns) {
    InboundThreadFiles out;
    std::optional<std::string> base;
    try {
        const auto text = readOwnFile(file, JsonListFile::kDefaultMaxBytes);
        out.threads = decodeInboundThreads(text);
        // Set only once decoding has succeeded, so a file that does not decode leaves no digest.
        base = file_journal::digest(text);
    } catch (const RegularFileError& e) {
        if (e.kind() != RegularFileErrorKind::missing)
            out.unreadable = e.detail();
    } catch (const DecodingError& e) {
        out.unreadable = e.detail();
    }
    auto journals =
        readFileJournals(file, base, out.unreadable.has_value(), [&](std::string_view record) {
            // The record is decoded whole before the loop starts, so one that throws adds none of
            // its turns.
            for (auto& [chatId, turns] : decodeInboundThreads(record)) {
                auto& list = out.threads[chatId];
                list.insert(list.end(), std::make_move_iterator(turns.begin()),
                            std::make_move_iterator(turns.end()));
                // With a maximum of 3, a chat of 2 turns given 2 more loses its oldest one. A chat
                // that no record touches is not trimmed here.
                if (list.size() > maxTurns)
                    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(maxTurns));
            }
        });
    out.journals = std::move(journals.journals);
    out.appliedRecords = journals.appliedRecords;
    out.problems = std::move(journals.problems);
    return out;
}

}  // namespace velnor
