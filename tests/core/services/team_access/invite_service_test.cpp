/*
 * Checks how a left-over invitation outbox, a JSON array on disk, is located, read and discarded.
 * Each test works in its own temporary directory, writes a file there and passes its path to
 * static functions of InviteService, so the tests share no state. Reading is all or nothing: a
 * missing, malformed or partly malformed file gives an empty list, not an exception. Only the
 * discard call deletes the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/services/team_access/invite_service.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends, and the caller
// can read the file straight away. Opening it truncates, which lets a test overwrite one case with
// the next.
void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

TEST(InviteService, ReadsLeftOverOutboxEntriesOrNothing) {
    testing::TempDir dir;
    const AppPaths paths(dir.path() / "Velnor", dir.path() / "config");
    EXPECT_EQ(InviteService::defaultOutboxURL(paths), dir.path() / "Velnor" / "invite-outbox.json");
    EXPECT_EQ(InviteService::defaultOutboxURL(std::optional(dir.path() / "Velnor")),
              dir.path() / "Velnor" / "invite-outbox.json");
    // No application support folder: the system's temporary folder holds the "Velnor" one.
    EXPECT_EQ(InviteService::defaultOutboxURL(std::nullopt),
              std::filesystem::temp_directory_path() / "Velnor" / "invite-outbox.json");

    const auto file = dir / "invite-outbox.json";
    EXPECT_TRUE(InviteService::legacyOutboxEntries(file).empty());  // missing

    write(file, R"([{"addresses":["a@b.io","c@d.io"],"workspaceName":"Acme","queuedAt":1.5,"x":1},
                    {"addresses":["a@b.io"],"workspaceName":"Beta","queuedAt":0}])");
    const auto entries = InviteService::legacyOutboxEntries(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].workspaceName, "Acme");
    // Times are stored as seconds since 2001-01-01 UTC, which is 978,307,200 in Unix seconds. The
    // stored 1.5 therefore becomes 978,307,201.5 seconds, or 978,307,201,500 milliseconds.
    EXPECT_EQ(entries[0].queuedAt, timestampFromMillis(978'307'201'500));
    EXPECT_EQ(InviteService::legacyOutboxAddresses(file),
              (std::vector<std::string>{"a@b.io", "c@d.io", "a@b.io"}));
    Json encoded = entries[1];
    EXPECT_EQ(encoded.get<InviteService::OutboxEntry>(), entries[1]);

    // One bad entry voids the whole file. In the fifth text the first entry is complete, but the
    // second lacks queuedAt, so neither is returned.
    for (const char* damaged :
         {"[]", "{}", "not json", R"([{"addresses":["a@b.io"],"workspaceName":"A"}])",
          R"([{"addresses":["a@b.io"],"workspaceName":"A","queuedAt":1},
              {"addresses":["c@d.io"],"workspaceName":"B"}])",
          R"([{"addresses":"a@b.io","workspaceName":"A","queuedAt":1}])"}) {
        write(file, damaged);
        EXPECT_TRUE(InviteService::legacyOutboxEntries(file).empty()) << damaged;
    }
    // A date however far away is still a date: the entry's addresses show.
    write(file, R"([{"addresses":["a@b.io"],"workspaceName":"A","queuedAt":1e300},
                    {"addresses":["c@d.io"],"workspaceName":"B","queuedAt":-1e300}])");
    EXPECT_EQ(InviteService::legacyOutboxAddresses(file),
              (std::vector<std::string>{"a@b.io", "c@d.io"}));
    // A damaged file is left as it is.
    EXPECT_TRUE(std::filesystem::exists(file));

    // A FIFO at the path is no outbox, and reading it does not wait for a writer.
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    testing::BlockingCallGuard guard;
    EXPECT_TRUE(InviteService::legacyOutboxEntries(file).empty());
}

TEST(InviteService, ALargeOutboxIsReadWhole) {
    testing::TempDir dir;
    const auto file = dir / "invite-outbox.json";
    const std::string entry = R"({"addresses":["a@b.io"],"workspaceName":"A","queuedAt":1})";
    // Pads with spaces after the closing bracket, which JSON permits, so only the size changes.
    // The size asked for must be at least that of the array, as the subtraction is unsigned.
    const auto fileOf = [&](std::size_t bytes) {
        std::string padded = "[" + entry + "]";
        padded.append(bytes - padded.size(), ' ');
        return padded;
    };
    write(file, fileOf(1024 * 1024));
    EXPECT_EQ(InviteService::legacyOutboxAddresses(file), std::vector<std::string>{"a@b.io"});
    write(file, fileOf(4 * 1024 * 1024 + 1));
    EXPECT_EQ(InviteService::legacyOutboxAddresses(file), std::vector<std::string>{"a@b.io"});
}

TEST(InviteService, DiscardRemovesOnlyAnExistingFile) {
    testing::TempDir dir;
    const auto file = dir / "invite-outbox.json";
    // The result tells whether a file was removed, so a missing one gives false without an error.
    EXPECT_FALSE(InviteService::discardLegacyOutbox(file));
    write(file, "[]");
    EXPECT_TRUE(InviteService::discardLegacyOutbox(file));
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_TRUE(InviteService::isValidEmail("ann@example.com"));
    EXPECT_FALSE(InviteService::isValidEmail(""));
}

}  // namespace
}  // namespace velnor
