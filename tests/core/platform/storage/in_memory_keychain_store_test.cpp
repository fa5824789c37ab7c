#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/platform/json/json_support.h"
#include "core/platform/storage/in_memory_keychain_store.h"

namespace velnor {
namespace {

TEST(InMemoryKeychainStore, StoresReplacesAndRemovesItems) {
    InMemoryKeychainStore keychain;
    EXPECT_EQ(keychain.readString("app.velnor.auth", "session"), std::nullopt);

    keychain.writeString("app.velnor.auth", "session", "first");
    keychain.writeString("app.velnor.auth", "session", "second");
    EXPECT_EQ(keychain.readString("app.velnor.auth", "session"), "second");
    EXPECT_EQ(keychain.itemCount(), 1u);

    keychain.remove("app.velnor.auth", "session");
    EXPECT_EQ(keychain.readString("app.velnor.auth", "session"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove("app.velnor.auth", "session")) << "absent item is no error";

    const Bytes binary = {0x00, 0xff, 0x10};
    keychain.write("s", "a", binary);
    const auto read = keychain.read("s", "a");
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(read->bytes().begin(), read->bytes().end()), binary);
    // The byte 0xff occurs in no valid UTF-8, so the text read gives nothing although the item
    // exists and the byte read above returns it.
    EXPECT_EQ(keychain.readString("s", "a"), std::nullopt) << "bytes that are not UTF-8";
    keychain.writeString("s", "a", "caf\xc3\xa9");
    EXPECT_EQ(keychain.readString("s", "a"), "caf\xc3\xa9");
}

TEST(InMemoryKeychainStore, ItemsDifferingInServiceOrAccountAreIndependent) {
    InMemoryKeychainStore keychain;
    keychain.writeString("svc", "one", "1");
    keychain.writeString("svc", "two", "2");
    keychain.writeString("other", "one", "3");
    // A slash in a name must not let two different addresses meet.
    keychain.writeString("a/b", "c", "slash in service");
    keychain.writeString("a", "b/c", "slash in account");
    EXPECT_EQ(keychain.readString("svc", "one"), "1");
    EXPECT_EQ(keychain.readString("svc", "two"), "2");
    EXPECT_EQ(keychain.readString("other", "one"), "3");
    EXPECT_EQ(keychain.readString("a/b", "c"), "slash in service");
    EXPECT_EQ(keychain.readString("a", "b/c"), "slash in account");
    keychain.remove("svc", "one");
    EXPECT_EQ(keychain.readString("svc", "two"), "2");
    // Five items were written and one removed; had the two slash addresses been joined into one
    // "a/b/c", the count would be 3.
    EXPECT_EQ(keychain.itemCount(), 4u);
}

TEST(InMemoryKeychainStore, InjectedFailuresAreTypedAndDistinctFromAbsence) {
    InMemoryKeychainStore keychain;
    keychain.writeString("svc", "key", "stored");

    keychain.failNext(KeychainOperation::read, KeychainErrorKind::accessDenied);
    try {
        keychain.read("svc", "key");
        ADD_FAILURE() << "expected a KeychainError";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainErrorKind::accessDenied);
        EXPECT_EQ(e.code(), "accessDenied");
    }
    EXPECT_EQ(keychain.readString("svc", "key"), "stored") << "one failure, then normal again";

    // Writes answer through their result and removes not at all: neither throws.
    keychain.failNext(KeychainOperation::write, KeychainErrorKind::other, 2);
    // The count of 2 covers exactly these two writes; the third, below, goes through.
    EXPECT_FALSE(keychain.writeString("svc", "key", "x"));
    EXPECT_FALSE(keychain.writeString("svc", "key", "y"));
    EXPECT_EQ(keychain.readString("svc", "key"), "stored") << "a failed write changes nothing";
    EXPECT_TRUE(keychain.writeString("svc", "key", "stored"));

    keychain.failNext(KeychainOperation::remove, KeychainErrorKind::other);
    EXPECT_NO_THROW(keychain.remove("svc", "key"));
    // Since a remove reports nothing, only looking for the item shows that it failed.
    EXPECT_TRUE(keychain.contains("svc", "key"));

    // Unlike an injected failure, this lasts over several calls until it is turned off. Reading an
    // absent item now throws instead of returning nothing.
    keychain.setUnavailable(true);
    try {
        keychain.read("svc", "absent");
        ADD_FAILURE() << "expected a KeychainError";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainErrorKind::unavailable);
    }
    EXPECT_FALSE(keychain.writeString("svc", "absent", "v"));
    EXPECT_NO_THROW(keychain.remove("svc", "key"));
    EXPECT_TRUE(keychain.contains("svc", "key"));
    keychain.setUnavailable(false);
    EXPECT_EQ(keychain.readString("svc", "absent"), std::nullopt);
    // Failed calls count too, and text reads count as reads: two that threw and three that
    // returned make 5. The contains checks are not counted.
    EXPECT_EQ(keychain.callCount(KeychainOperation::read), 5);
    EXPECT_EQ(keychain.callCount(KeychainOperation::write), 5);
    EXPECT_EQ(keychain.callCount(KeychainOperation::remove), 2);
}

TEST(InMemoryKeychainStore, SharedBetweenThreads) {
    InMemoryKeychainStore keychain;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&keychain, t] {
            for (int i = 0; i < 200; ++i) {
                // The thread number is part of the account, so each thread has ten accounts of its
                // own and the four threads together at most 40.
                const std::string account = std::to_string(t) + "." + std::to_string(i % 10);
                keychain.writeString("svc", account, std::to_string(i));
                keychain.read("svc", account);
                if (i % 3 == 0)
                    keychain.remove("svc", account);
            }
        });
    }
    // Destroying a jthread joins it, so the counts below are read after the last call.
    threads.clear();
    EXPECT_LE(keychain.itemCount(), 40u);
    EXPECT_EQ(keychain.callCount(KeychainOperation::write), 800);
}

}  // namespace
}  // namespace velnor
