// Stored cache records are outside input: a damaged or planted file must never crash the cache,
// and must either open, fall back to the last-known-good copy (keeping the damaged bytes as
// evidence) or block for recovery. Input: the bytes of the current record's file.
#include <cstdint>
#include <exception>
#include <memory>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/crypto_error.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"

namespace {

using namespace velnor;

// Fixed so that seed files can be sealed for it: 32 bytes of 0x11, this workspace, this owner.
const SymmetricKey& masterKey() {
    static const SymmetricKey key(Bytes(32, 0x11));
    return key;
}
const TenantID<WorkspaceScope> kWorkspace{
    Uuid::fromLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")};
const std::string kPseudonym(64, 'a');

const Bytes& lastKnownGood() {
    static const Bytes state = [] {
        PersistedWorkspaceState s;
        s.driveDisplayPath = "Drive";
        return toBytes(encodePersistedWorkspaceState(s));
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView input(data, size);
    const auto key = TenantCacheCrypto::workspaceKey(masterKey(), kWorkspace);
    try {
        (void)TenantCacheCrypto::open(
            input, key, asBytes(TenantCacheCrypto::aad(kPseudonym, kWorkspace, "state")));
    } catch (const CacheCryptoError&) {
    } catch (const CryptoError&) {
    }

    auto store = std::make_shared<InMemoryTenantCacheByteStore>();
    ScopedWorkspaceCacheRepository repo(kPseudonym, kWorkspace, masterKey(), store);
    repo.saveState(lastKnownGood());
    store->write(input, repo.statePath());

    const auto outcome = repo.loadStateWithRecovery();
    using K = WorkspaceStateLoadOutcome::Kind;
    switch (outcome.kind) {
        case K::current:
            if (PersistedWorkspaceStateValidator::classify(outcome.bytes) !=
                PersistedWorkspaceStateValidator::Classification::validVersionOne)
                __builtin_trap();
            break;
        case K::recoveredLastKnownGood:
            // Recovered only with the damaged bytes kept, and the current record restored.
            if (outcome.bytes != lastKnownGood() || !store->exists(repo.rejectedPath()) ||
                repo.loadStateWithRecovery() != WorkspaceStateLoadOutcome::current(lastKnownGood()))
                __builtin_trap();
            break;
        case K::newerVersionRequired:
            if (store->read(repo.statePath()) != Bytes(input.begin(), input.end()))
                __builtin_trap();
            break;
        case K::recoveryRequired:
            if (size <= ScopedWorkspaceCacheRepository::maximumRejectedEnvelopeBytes)
                __builtin_trap();
            break;
        case K::empty:
            __builtin_trap();  // something was stored: never a silent fresh start
    }
    return 0;
}
