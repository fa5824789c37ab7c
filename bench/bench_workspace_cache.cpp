// The encrypted workspace cache at the persisted record's limits (1,000 channels, 10,000
// messages): encode, seal and write, then read, open and decode, through the scoped repository.
// Aim: under 30 ms each in a release build. A store's save over the cache at 100, 1,000 and
// 10,000 messages (a tenth as many channels): the main thread's share, which must stay under that
// aim while the writer's thread encodes, seals and writes, and the whole save's wall and CPU time.
// Also AES-GCM through the cache envelope against direct OpenSSL EVP calls on the same
// record-sized payload: within 10 %.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/models/persisted_workspace_state.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/crypto/secure_random.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"

namespace {

using namespace velnor;

void require(bool ok) {
    if (!ok)
        std::abort();
}

const Timestamp kWhen = timestampFromMillis(1'700'000'000'000);

// `messages` user messages over a tenth as many channels; 10,000 is the record at its limits.
PersistedWorkspaceState recordWith(int messages) {
    const int channels = std::max(1, messages / 10);
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Drive/Velnor";
    for (int i = 0; i < channels; ++i)
        s.customChannels.emplace_back(Uuid::random(), "Channel " + std::to_string(i),
                                      WorkspaceChannel::Kind::channel, kWhen, kWhen, i % 5, 3,
                                      false);
    for (int i = 0; i < messages; ++i) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = s.customChannels[static_cast<std::size_t>(i % channels)].id;
        m.text = "Message " + std::to_string(i) +
                 ": the release checklist is done, the build is green and the notes are written.";
        m.timestamp = kWhen + std::chrono::milliseconds(i);
        if (i % 100 == 0) {
            WorkspaceAttachment a;
            a.id = Uuid::random();
            a.url = "file:///home/ann/notes-" + std::to_string(i) + ".md";
            a.name = "notes-" + std::to_string(i) + ".md";
            a.byteCount = 1200;
            a.addedAt = kWhen;
            m.attachments.push_back(a);
        }
        s.userMessages.push_back(std::move(m));
    }
    return s;
}

// Saved states differ from save to save; the repository remembers which states it has already
// found valid, so saving one record over and over would measure less than a real save does.
std::vector<Bytes> variantsOf(PersistedWorkspaceState state) {
    std::vector<Bytes> variants;
    for (int i = 0; i < 16; ++i) {
        state.driveDisplayPath = "Drive/Velnor/" + std::to_string(i);
        variants.push_back(toBytes(encodePersistedWorkspaceState(state)));
    }
    return variants;
}

struct Fixture {
    PersistedWorkspaceState state = recordWith(10000);
    Bytes encoded = toBytes(encodePersistedWorkspaceState(state));
    std::vector<Bytes> variants = variantsOf(state);
    SymmetricKey master = SymmetricKey::random();
    TenantID<WorkspaceScope> workspace{Uuid::random()};
    std::string pseudonym = std::string(64, 'a');
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::shared_ptr<TenantCacheByteStore> makeStore(bool onDisk) {
    if (!onDisk)
        return std::make_shared<InMemoryTenantCacheByteStore>();
    static const auto root = std::filesystem::temp_directory_path() / "velnor-bench-cache";
    std::filesystem::remove_all(root);
    return std::make_shared<FileTenantCacheByteStore>(root);
}

// Seal and write an encoded record: validation of the new state, inspection of the current
// record, last-known-good rotation, two verified replacements.
void BM_SealAndWrite(benchmark::State& st) {
    auto& f = fixture();
    ScopedWorkspaceCacheRepository repo(f.pseudonym, f.workspace, f.master, makeStore(st.range(0)));
    repo.saveState(f.encoded);
    std::size_t next = 0;
    for (auto _ : st)
        repo.saveState(f.variants[next++ % f.variants.size()]);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * f.encoded.size()));
    st.counters["recordBytes"] = static_cast<double>(f.encoded.size());
}
BENCHMARK(BM_SealAndWrite)->Arg(0)->Arg(1)->ArgName("onDisk")->Unit(benchmark::kMillisecond);

// A signed-in workspace's store restored from the cache on disk, as a mount makes it.
struct StoreOverCache {
    explicit StoreOverCache(int messages) {
        auto& f = fixture();
        repository = std::make_shared<ScopedWorkspaceCacheRepository>(f.pseudonym, f.workspace,
                                                                      f.master, makeStore(true));
        repository->saveState(toBytes(encodePersistedWorkspaceState(recordWith(messages))));
        reopen();
    }

    // A new store over the same cache, as a relaunch makes it.
    void reopen() {
        store.reset();
        executor.runUntilIdle();
        store = WorkspaceStore::create({.stateRepository = repository,
                                        .executor = executor,
                                        .dateProvider = dates,
                                        .environmentPolicy = EnvironmentPolicy::productionLike(),
                                        .initialSurface = WorkspaceSurface::workspace,
                                        .toastDuration = WorkspaceStore::kToastDuration,
                                        .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        require(store->state().didRestorePersistedState);
        pinned.clear();
        for (const auto& channel : store->state().channels)
            if (!channel.isSeeded)
                pinned.push_back(channel.id);
        require(!pinned.empty());
    }

    // A pin that changes the record, as a user's action does; it queues its own save for the
    // end of the turn, which settle() lets through.
    void change() { store->togglePin(pinned[next++ % pinned.size()]); }

    // The first save of a store takes every list; the later ones only those that changed.
    void firstSave() { require(store->persist().succeeded()); }

    // Until nothing is queued, written or posted back.
    void settle() {
        for (int round = 0; round < 2; ++round) {
            store->flushPersistence();
            executor.runUntilIdle();
        }
        require(!store->state().hasUnsavedChanges && !store->state().persistenceFailure);
    }

    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    std::shared_ptr<ScopedWorkspaceCacheRepository> repository;
    std::shared_ptr<WorkspaceStore> store;
    std::vector<Uuid> pinned;
    std::size_t next = 0;
};

enum class Measured { mainThread, firstSaveOnMainThread, wholeSave };

// Saves after a pin each, at the sizes of the store's other benchmarks. A fixed count: each
// iteration also waits, untimed, for two writes to the disk.
void measureSaves(benchmark::State& st, Measured measured) {
    StoreOverCache s(static_cast<int>(st.range(0)));
    if (measured != Measured::firstSaveOnMainThread)
        s.firstSave();
    for (auto _ : st) {
        st.PauseTiming();
        s.settle();
        if (measured == Measured::firstSaveOnMainThread)
            s.reopen();
        s.change();
        st.ResumeTiming();
        require(s.store->persist().succeeded());
        if (measured == Measured::wholeSave)
            s.store->flushPersistence();
    }
    s.settle();
}

void atSizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->ArgName("messages")->Iterations(40);
    b->Unit(benchmark::kMillisecond);
}

// The main thread's share of a save: the record checked and handed to the writer, with the
// message lists of the channels whose messages changed since the last save (none here).
void BM_StoreSaveMainThread(benchmark::State& st) {
    measureSaves(st, Measured::mainThread);
}
BENCHMARK(BM_StoreSaveMainThread)->Apply(atSizes);

// The same for the first save after a launch, which takes every channel's message list.
void BM_StoreFirstSaveMainThread(benchmark::State& st) {
    measureSaves(st, Measured::firstSaveOnMainThread);
}
BENCHMARK(BM_StoreFirstSaveMainThread)->Apply(atSizes);

// The whole save, from the main thread's share to the record on disk: wall time, and the CPU
// time of every thread.
void BM_StoreSaveWhole(benchmark::State& st) {
    measureSaves(st, Measured::wholeSave);
}
BENCHMARK(BM_StoreSaveWhole)->Apply(atSizes)->UseRealTime()->MeasureProcessCPUTime();

// Read and open the current record (and check the last-known-good copy), as a mount does.
void BM_ReadAndOpen(benchmark::State& st) {
    auto& f = fixture();
    ScopedWorkspaceCacheRepository repo(f.pseudonym, f.workspace, f.master, makeStore(st.range(0)));
    repo.saveState(f.encoded);
    for (auto _ : st) {
        auto outcome = repo.loadStateWithRecovery();
        require(outcome.kind == WorkspaceStateLoadOutcome::Kind::current);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_ReadAndOpen)->Arg(0)->Arg(1)->ArgName("onDisk")->Unit(benchmark::kMillisecond);

// A fresh repository on a record it has never seen, as at the first mount after launch: the
// state is decoded and checked once.
void BM_ReadAndOpenFirstLoad(benchmark::State& st) {
    auto& f = fixture();
    auto store = makeStore(true);
    ScopedWorkspaceCacheRepository(f.pseudonym, f.workspace, f.master, store).saveState(f.encoded);
    for (auto _ : st) {
        ScopedWorkspaceCacheRepository repo(f.pseudonym, f.workspace, f.master, store);
        auto outcome = repo.loadStateWithRecovery();
        require(outcome.kind == WorkspaceStateLoadOutcome::Kind::current);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_ReadAndOpenFirstLoad)->Unit(benchmark::kMillisecond);

// The record's JSON alone, for reading the two above.
void BM_EncodeRecord(benchmark::State& st) {
    auto& f = fixture();
    for (auto _ : st)
        benchmark::DoNotOptimize(encodePersistedWorkspaceState(f.state));
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMillisecond);

void BM_DecodeRecord(benchmark::State& st) {
    auto& f = fixture();
    const std::string_view text(reinterpret_cast<const char*>(f.encoded.data()), f.encoded.size());
    for (auto _ : st)
        benchmark::DoNotOptimize(decodePersistedWorkspaceState(text));
}
BENCHMARK(BM_DecodeRecord)->Unit(benchmark::kMillisecond);

// ---- AES-GCM: cache envelope against direct EVP ----------------------------------------------

void BM_CacheEnvelopeSeal(benchmark::State& st) {
    auto& f = fixture();
    const auto key = TenantCacheCrypto::workspaceKey(f.master, f.workspace);
    const auto aad = TenantCacheCrypto::aad(f.pseudonym, f.workspace, "state");
    for (auto _ : st)
        benchmark::DoNotOptimize(TenantCacheCrypto::seal(f.encoded, key, asBytes(aad)));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * f.encoded.size()));
}
BENCHMARK(BM_CacheEnvelopeSeal)->Unit(benchmark::kMillisecond);

void BM_CacheEnvelopeOpen(benchmark::State& st) {
    auto& f = fixture();
    const auto key = TenantCacheCrypto::workspaceKey(f.master, f.workspace);
    const auto aad = TenantCacheCrypto::aad(f.pseudonym, f.workspace, "state");
    const Bytes envelope = TenantCacheCrypto::seal(f.encoded, key, asBytes(aad));
    for (auto _ : st)
        benchmark::DoNotOptimize(TenantCacheCrypto::open(envelope, key, asBytes(aad)));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * f.encoded.size()));
}
BENCHMARK(BM_CacheEnvelopeOpen)->Unit(benchmark::kMillisecond);

// Direct EVP with a fresh output buffer per message, as the envelope has to allocate one too.
Bytes rawSeal(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, const SymmetricKey& key,
              ByteView plaintext, ByteView aad) {
    Bytes out(1 + 12 + plaintext.size() + 16);
    out[0] = 1;
    fillSecureRandom(std::span(out).subspan(1, 12));
    int n = 0;
    require(EVP_EncryptInit_ex2(ctx, cipher, key.bytes().data(), out.data() + 1, nullptr) == 1);
    require(EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size())) == 1);
    require(EVP_EncryptUpdate(ctx, out.data() + 13, &n, plaintext.data(),
                              static_cast<int>(plaintext.size())) == 1);
    require(EVP_EncryptFinal_ex(ctx, out.data() + 13 + n, &n) == 1);
    require(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16,
                                out.data() + 13 + plaintext.size()) == 1);
    return out;
}

void BM_RawEvpSeal(benchmark::State& st) {
    auto& f = fixture();
    const auto key = TenantCacheCrypto::workspaceKey(f.master, f.workspace);
    const auto aad = TenantCacheCrypto::aad(f.pseudonym, f.workspace, "state");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : st)
        benchmark::DoNotOptimize(rawSeal(ctx, cipher, key, f.encoded, asBytes(aad)));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * f.encoded.size()));
}
BENCHMARK(BM_RawEvpSeal)->Unit(benchmark::kMillisecond);

void BM_RawEvpOpen(benchmark::State& st) {
    auto& f = fixture();
    const auto key = TenantCacheCrypto::workspaceKey(f.master, f.workspace);
    const auto aad = TenantCacheCrypto::aad(f.pseudonym, f.workspace, "state");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const Bytes envelope = rawSeal(ctx, cipher, key, f.encoded, asBytes(aad));
    const std::size_t length = envelope.size() - 29;
    for (auto _ : st) {
        Bytes out(length);
        int n = 0;
        require(EVP_DecryptInit_ex2(ctx, cipher, key.bytes().data(), envelope.data() + 1,
                                    nullptr) == 1);
        require(EVP_DecryptUpdate(ctx, nullptr, &n,
                                  reinterpret_cast<const unsigned char*>(aad.data()),
                                  static_cast<int>(aad.size())) == 1);
        require(EVP_DecryptUpdate(ctx, out.data(), &n, envelope.data() + 13,
                                  static_cast<int>(length)) == 1);
        require(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16,
                                    const_cast<std::uint8_t*>(envelope.data() + 13 + length)) == 1);
        require(EVP_DecryptFinal_ex(ctx, out.data() + n, &n) == 1);
        benchmark::DoNotOptimize(out);
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * f.encoded.size()));
}
BENCHMARK(BM_RawEvpOpen)->Unit(benchmark::kMillisecond);

}  // namespace
