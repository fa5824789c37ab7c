// The encrypted workspace cache at the persisted record's limits (1,000 channels, 10,000
// messages): encode, seal and write, then read, open and decode, through the scoped repository.
// Aim: under 30 ms each in a release build. Also AES-GCM through the cache envelope against
// direct OpenSSL EVP calls on the same record-sized payload: within 10 %.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>

#include "core/models/persisted_workspace_state.h"
#include "core/platform/crypto/secure_random.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"

namespace {

using namespace velnor;

void require(bool ok) {
    if (!ok)
        std::abort();
}

PersistedWorkspaceState recordAtLimits() {
    const Timestamp when = timestampFromMillis(1'700'000'000'000);
    PersistedWorkspaceState s;
    s.driveDisplayPath = "Drive/Velnor";
    for (int i = 0; i < 1000; ++i)
        s.customChannels.emplace_back(Uuid::random(), "Channel " + std::to_string(i),
                                      WorkspaceChannel::Kind::channel, when, when, i % 5, 3, false);
    for (int i = 0; i < 10000; ++i) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = s.customChannels[static_cast<std::size_t>(i % 1000)].id;
        m.text = "Message " + std::to_string(i) +
                 ": the release checklist is done, the build is green and the notes are written.";
        m.timestamp = when + std::chrono::milliseconds(i);
        if (i % 100 == 0) {
            WorkspaceAttachment a;
            a.id = Uuid::random();
            a.url = "file:///home/ann/notes-" + std::to_string(i) + ".md";
            a.name = "notes-" + std::to_string(i) + ".md";
            a.byteCount = 1200;
            a.addedAt = when;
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
    PersistedWorkspaceState state = recordAtLimits();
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
