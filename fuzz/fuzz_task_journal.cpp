/*
 * Checks the task journal two ways with the same bytes: first the codec alone, in memory, then a
 * journal loading the bytes from a file. The folder and clock are static, so they are set up once
 * and shared by every input.
 */
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/platform/concurrency/manual_clock.h"
#include "file_store_check.h"
#include "core/platform/json/json_support.h"
#include "local_execution/persistence/task_journal.h"

// A journal file either decodes, re-encodes to the same record, or is quarantined with `corrupt`;
// nothing else escapes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velnor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const JournalRecord record = decodeJournalRecord(text);
        if (decodeJournalRecord(encodeJournalRecord(record)) != record)
            __builtin_trap();
    } catch (const DecodingError&) {
    }

    static const std::filesystem::path& folder = velnor_fuzz::workFolder();
    static ManualClock clock;
    TaskJournal journal(folder, clock);
    // The temporary stream closes at the end of this statement, which flushes the bytes before the
    // journal loads them. Truncation drops a longer earlier input.
    std::ofstream(folder / "task.json", std::ios::binary | std::ios::trunc)
        .write(text.data(), text.size());
    try {
        journal.load("task");
    } catch (const TaskJournalError& error) {
        // The bad file must have moved, not been copied.
        if (error.kind() != TaskJournalErrorKind::corrupt ||
            std::filesystem::exists(folder / "task.json") ||
            !std::filesystem::exists(folder / "quarantine" / "task.json"))
            __builtin_trap();
    }
    return 0;
}
