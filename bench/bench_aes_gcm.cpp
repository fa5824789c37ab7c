// AES-256-GCM over 1 MiB: the platform wrapper against direct OpenSSL EVP calls on the same
// buffers, in one run. The wrapper's buffer forms should stay within 5 % of the direct calls.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>

#include "core/platform/crypto/aes_gcm.h"
#include "core/platform/crypto/secure_random.h"

namespace {

using namespace velnor;

// 1,048,576 bytes, which fits the int lengths the EVP calls take.
constexpr std::size_t payloadSize = 1 << 20;

// Shared by the benchmarks of this file. The box is laid out as 12 bytes of nonce, the ciphertext,
// then the 16-byte tag; the direct EVP calls write and read at those offsets, so they depend on
// the wrapper keeping that layout.
struct Fixture {
    SymmetricKey key = SymmetricKey::random();
    AesGcmNonce nonce = secureRandomArray<aes_gcm::nonceSize>();
    Bytes aad = toBytes(
        "v2|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef|"
        "e621e1f8-c36c-495a-93fc-0c247a3e6e5f|state|k1");
    Bytes plaintext = secureRandomBytes(payloadSize);
    Bytes box = Bytes(payloadSize + aes_gcm::overhead);
    Bytes opened = Bytes(payloadSize);
    // Sealing here gives the open benchmarks a valid box even when a filter leaves the seal
    // benchmarks out.
    Fixture() { aesGcmSealInto(box, plaintext, key, aad, nonce); }
};

// Built on the first call, which each benchmark makes before its loop, so the random fill and the
// first seal are not timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Checks in release builds too, where an assert would vanish: a failed crypto call ends the run
// instead of being timed as a quick one.
void require(bool ok) {
    if (!ok)
        std::abort();
}

// Direct EVP: one context and one fetched cipher for the whole run, set up once and re-keyed per
// message, as careful callers would.
struct RawEvp {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Binds only the cipher and the direction. Key and nonce come with each message, whose init
    // passes a null cipher to keep this one; the flag must therefore match the Encrypt or Decrypt
    // calls that follow.
    explicit RawEvp(bool encrypting) {
        require((encrypting ? EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr)
                            : EVP_DecryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr)) == 1);
    }
    ~RawEvp() {
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(cipher);
    }
};

void BM_RawEvpSeal(benchmark::State& state) {
    auto& f = fixture();
    RawEvp raw(true);
    for (auto _ : state) {
        int n = 0;
        require(EVP_EncryptInit_ex2(raw.ctx, nullptr, f.key.bytes().data(), f.nonce.data(),
                                    nullptr) == 1);
        // A null output pointer marks the input as additional data, which GCM needs before the
        // first plaintext byte.
        require(EVP_EncryptUpdate(raw.ctx, nullptr, &n, f.aad.data(), int(f.aad.size())) == 1);
        std::copy(f.nonce.begin(), f.nonce.end(), f.box.begin());
        require(EVP_EncryptUpdate(raw.ctx, f.box.data() + 12, &n, f.plaintext.data(),
                                  int(payloadSize)) == 1);
        // GCM has no padding, so this writes no bytes; it completes the tag, which can be read
        // only afterwards.
        require(EVP_EncryptFinal_ex(raw.ctx, f.box.data() + 12 + payloadSize, &n) == 1);
        // The tag starts at 12 + 1,048,576 = 1,048,588 and ends the box at 1,048,604 bytes.
        require(EVP_CIPHER_CTX_ctrl(raw.ctx, EVP_CTRL_GCM_GET_TAG, 16,
                                    f.box.data() + 12 + payloadSize) == 1);
        benchmark::DoNotOptimize(f.box.data());
    }
    // Counts the payload alone, as the other benchmarks do, so their rates compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

void BM_WrapperSealInto(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        aesGcmSealInto(f.box, f.plaintext, f.key, f.aad, f.nonce);
        benchmark::DoNotOptimize(f.box.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

void BM_WrapperSealAllocating(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // No nonce is handed over, and allocating and freeing the box are part of the time.
        Bytes box = aesGcmSeal(f.plaintext, f.key, f.aad);
        benchmark::DoNotOptimize(box.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

void BM_RawEvpOpen(benchmark::State& state) {
    auto& f = fixture();
    RawEvp raw(false);
    for (auto _ : state) {
        int n = 0;
        // The nonce is read from the front of the box, as a receiver would, not from the fixture.
        require(EVP_DecryptInit_ex2(raw.ctx, nullptr, f.key.bytes().data(), f.box.data(),
                                    nullptr) == 1);
        require(EVP_DecryptUpdate(raw.ctx, nullptr, &n, f.aad.data(), int(f.aad.size())) == 1);
        require(EVP_DecryptUpdate(raw.ctx, f.opened.data(), &n, f.box.data() + 12,
                                  int(payloadSize)) == 1);
        // The expected tag has to be set before the final call, which compares it and fails on a
        // mismatch; until then the bytes in the output are unauthenticated.
        require(EVP_CIPHER_CTX_ctrl(raw.ctx, EVP_CTRL_GCM_SET_TAG, 16,
                                    f.box.data() + 12 + payloadSize) == 1);
        require(EVP_DecryptFinal_ex(raw.ctx, f.opened.data() + payloadSize, &n) == 1);
        benchmark::DoNotOptimize(f.opened.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

void BM_WrapperOpenInto(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(aesGcmOpenInto(f.opened, f.box, f.key, f.aad));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

void BM_WrapperOpenAllocating(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        Bytes plaintext = aesGcmOpen(f.box, f.key, f.aad);
        benchmark::DoNotOptimize(plaintext.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * payloadSize);
}

BENCHMARK(BM_RawEvpSeal);
BENCHMARK(BM_WrapperSealInto);
BENCHMARK(BM_WrapperSealAllocating);
BENCHMARK(BM_RawEvpOpen);
BENCHMARK(BM_WrapperOpenInto);
BENCHMARK(BM_WrapperOpenAllocating);

}  // namespace
