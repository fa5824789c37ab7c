#include "core/platform/crypto/aes_gcm.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>

#include "core/platform/crypto/openssl_support.h"
#include "core/platform/crypto/secure_random.h"

namespace velnor {

namespace {

const EVP_CIPHER* aes256Gcm() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (cipher == nullptr)
        openssl::fail("fetch AES-256-GCM");
    return cipher;
}

// One context per thread and direction, re-keyed per call: allocating and fetching per call costs
// more than small records are worth.
EVP_CIPHER_CTX* threadContext(bool encrypting) {
    struct Contexts {
        openssl::CipherCtx seal;
        openssl::CipherCtx open;
    };
    thread_local Contexts contexts;
    openssl::CipherCtx& slot = encrypting ? contexts.seal : contexts.open;
    if (!slot) {
        slot.reset(EVP_CIPHER_CTX_new());
        if (!slot)
            openssl::fail("allocate cipher context");
        const int ok =
            encrypting ? EVP_EncryptInit_ex2(slot.get(), aes256Gcm(), nullptr, nullptr, nullptr)
                       : EVP_DecryptInit_ex2(slot.get(), aes256Gcm(), nullptr, nullptr, nullptr);
        if (ok != 1) {
            slot.reset();
            openssl::fail("cipher init");
        }
    }
    return slot.get();
}

void requireKey(const SymmetricKey& key) {
    if (key.size() != aes_gcm::keySize)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize,
                          "AES-256-GCM needs a 32-byte key, got " + std::to_string(key.size()));
}

// EVP update calls take int lengths; feed larger buffers in pieces.
constexpr std::size_t chunkLimit = std::size_t{1} << 30;

template <typename Update>
void inChunks(const std::uint8_t* in, std::uint8_t* out, std::size_t length, Update update) {
    std::size_t done = 0;
    while (done < length) {
        const int piece = static_cast<int>(std::min(length - done, chunkLimit));
        int written = 0;
        update(out == nullptr ? nullptr : out + done, &written, in + done, piece);
        done += static_cast<std::size_t>(piece);
    }
}

}  // namespace

void aesGcmSealInto(std::span<std::uint8_t> box, ByteView plaintext, const SymmetricKey& key,
                    ByteView associatedData, const AesGcmNonce& nonce) {
    requireKey(key);
    if (box.size() != plaintext.size() + aes_gcm::overhead)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize,
                          "sealed box buffer must be plaintext size + 28 bytes");
    EVP_CIPHER_CTX* ctx = threadContext(true);
    openssl::check(EVP_EncryptInit_ex2(ctx, nullptr, key.bytes().data(), nonce.data(), nullptr),
                   "seal init");
    if (!associatedData.empty()) {
        inChunks(associatedData.data(), nullptr, associatedData.size(),
                 [&](std::uint8_t*, int* written, const std::uint8_t* in, int length) {
                     openssl::check(EVP_EncryptUpdate(ctx, nullptr, written, in, length),
                                    "seal associated data");
                 });
    }
    std::copy(nonce.begin(), nonce.end(), box.begin());
    std::uint8_t* ciphertext = box.data() + aes_gcm::nonceSize;
    inChunks(plaintext.data(), ciphertext, plaintext.size(),
             [&](std::uint8_t* out, int* written, const std::uint8_t* in, int length) {
                 openssl::check(EVP_EncryptUpdate(ctx, out, written, in, length), "seal update");
             });
    int finalLength = 0;
    openssl::check(EVP_EncryptFinal_ex(ctx, ciphertext + plaintext.size(), &finalLength),
                   "seal final");
    openssl::check(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, aes_gcm::tagSize,
                                       ciphertext + plaintext.size()),
                   "seal tag");
}

Bytes aesGcmSeal(ByteView plaintext, const SymmetricKey& key, ByteView associatedData,
                 const AesGcmNonce& nonce) {
    Bytes box(plaintext.size() + aes_gcm::overhead);
    aesGcmSealInto(box, plaintext, key, associatedData, nonce);
    return box;
}

Bytes aesGcmSeal(ByteView plaintext, const SymmetricKey& key, ByteView associatedData) {
    return aesGcmSeal(plaintext, key, associatedData, secureRandomArray<aes_gcm::nonceSize>());
}

std::size_t aesGcmOpenInto(std::span<std::uint8_t> plaintext, ByteView box, const SymmetricKey& key,
                           ByteView associatedData) {
    requireKey(key);
    if (box.size() < aes_gcm::overhead)
        throw CryptoError(
            CryptoErrorKind::incorrectParameterSize,
            "sealed box is shorter than nonce and tag (" + std::to_string(box.size()) + " bytes)");
    const std::size_t length = box.size() - aes_gcm::overhead;
    if (plaintext.size() < length)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize, "plaintext buffer too small");

    const std::uint8_t* nonce = box.data();
    const std::uint8_t* ciphertext = nonce + aes_gcm::nonceSize;
    const std::uint8_t* tag = ciphertext + length;
    EVP_CIPHER_CTX* ctx = threadContext(false);
    openssl::check(EVP_DecryptInit_ex2(ctx, nullptr, key.bytes().data(), nonce, nullptr),
                   "open init");
    if (!associatedData.empty()) {
        inChunks(associatedData.data(), nullptr, associatedData.size(),
                 [&](std::uint8_t*, int* written, const std::uint8_t* in, int n) {
                     openssl::check(EVP_DecryptUpdate(ctx, nullptr, written, in, n),
                                    "open associated data");
                 });
    }
    inChunks(ciphertext, plaintext.data(), length,
             [&](std::uint8_t* out, int* written, const std::uint8_t* in, int n) {
                 openssl::check(EVP_DecryptUpdate(ctx, out, written, in, n), "open update");
             });
    openssl::check(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, aes_gcm::tagSize,
                                       const_cast<std::uint8_t*>(tag)),
                   "open tag");
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(ctx, plaintext.data() + length, &finalLength) != 1) {
        // The plaintext was written before the tag could be checked: never let it out.
        if (length > 0)
            OPENSSL_cleanse(plaintext.data(), length);
        ERR_clear_error();
        throw CryptoError(CryptoErrorKind::authenticationFailure, "authentication tag mismatch");
    }
    return length;
}

Bytes aesGcmOpen(ByteView box, const SymmetricKey& key, ByteView associatedData) {
    Bytes plaintext(box.size() >= aes_gcm::overhead ? box.size() - aes_gcm::overhead : 0);
    aesGcmOpenInto(plaintext, box, key, associatedData);
    return plaintext;
}

}  // namespace velnor
