/*
 * Checks that the memory-backed byte store behaves like a real one where callers can tell: replace
 * validates twice and rolls back, folders are removed by component, and the transaction lock
 * admits one holder. It also covers the injected replacement failure that other tests use to
 * simulate a broken disk.
 */
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/platform/json/json_support.h"

namespace velnor {
namespace {

using F = TenantCacheReplacementFailure;

bool acceptAll(ByteView) {
    return true;
}

TEST(InMemoryTenantCacheByteStoreTest, InjectedFailureKeepsOldBytesOnceAndIsConsumed) {
    for (const F failure : {F::directoryCreation, F::temporaryWrite, F::stagedReadback,
                            F::replacement, F::destinationReadback, F::restoration}) {
        SCOPED_TRACE(enumName(failure));
        InMemoryTenantCacheByteStore store;
        store.write(toBytes("old"), {"p"});
        // The injected failure works once: the first replace throws this kind and clears it, so
        // the identical second call succeeds.
        store.setNextReplacementFailure(failure);
        try {
            store.replace(toBytes("new"), {"p"}, acceptAll);
            FAIL() << "expected a replacement error";
        } catch (const TenantCacheReplacementError& error) {
            EXPECT_EQ(error.kind(), failure);
        }
        EXPECT_EQ(store.read({"p"}), toBytes("old"));
        EXPECT_EQ(store.nextReplacementFailure(), std::nullopt);
        store.replace(toBytes("new"), {"p"}, acceptAll);
        EXPECT_EQ(store.read({"p"}), toBytes("new"));
    }
}

TEST(InMemoryTenantCacheByteStoreTest, ValidatorDecidesBeforeAndAfterStoring) {
    InMemoryTenantCacheByteStore store;
    EXPECT_THROW(store.replace(toBytes("x"), {"p"}, [](ByteView) { return false; }),
                 TenantCacheReplacementError);
    EXPECT_FALSE(store.exists({"p"}));

    int calls = 0;
    try {
        // Accepts call 1 and refuses call 2, after the bytes were stored. With no earlier value to
        // restore, the rollback must leave the path absent.
        store.replace(toBytes("x"), {"p"}, [&](ByteView) { return ++calls == 1; });
        FAIL() << "expected a replacement error";
    } catch (const TenantCacheReplacementError& error) {
        EXPECT_EQ(error.kind(), F::destinationReadback);
    }
    EXPECT_FALSE(store.exists({"p"}));
}

TEST(InMemoryTenantCacheByteStoreTest, RemoveDirectoryTakesTheFolderNotItsNamesakes) {
    InMemoryTenantCacheByteStore store;
    // {"x"} is both an entry and a folder here, and both go. {"xy", "z"} shares only leading text
    // and stays.
    for (const TenantCachePath& path :
         std::vector<TenantCachePath>{{"x"}, {"x", "y"}, {"xy", "z"}, {"x", "y", "z"}})
        store.write(toBytes("b"), path);
    store.removeDirectory({"x"});
    EXPECT_EQ(store.allPaths(), (std::vector<TenantCachePath>{{"xy", "z"}}));
}

TEST(InMemoryTenantCacheByteStoreTest, TransactionLockIsExclusive) {
    InMemoryTenantCacheByteStore store;
    int runs = 0;
    store.withQuarantineTransactionLock([&] {
        ++runs;
        // A nested request must throw, not deadlock, and must leave `runs` untouched.
        EXPECT_THROW(store.withQuarantineTransactionLock([&] { ++runs; }),
                     TenantCacheTransactionLockError);
    });
    store.withQuarantineTransactionLock([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velnor
