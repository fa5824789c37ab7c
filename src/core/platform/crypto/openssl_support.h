#pragma once

// Internal to the platform crypto files: owning handles for OpenSSL objects and error mapping.
// Nothing outside src/core/platform includes OpenSSL.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <string>

#include "core/platform/crypto/crypto_error.h"

namespace velnor::openssl {

struct Free {
    void operator()(EVP_MD_CTX* p) const noexcept { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const noexcept { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_PKEY* p) const noexcept { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const noexcept { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_KDF_CTX* p) const noexcept { EVP_KDF_CTX_free(p); }
    void operator()(EVP_MAC_CTX* p) const noexcept { EVP_MAC_CTX_free(p); }
};

using MdCtx = std::unique_ptr<EVP_MD_CTX, Free>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Free>;
using PKey = std::unique_ptr<EVP_PKEY, Free>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Free>;
using KdfCtx = std::unique_ptr<EVP_KDF_CTX, Free>;
using MacCtx = std::unique_ptr<EVP_MAC_CTX, Free>;

// Throws a CryptoError of `kind`, naming the failed step and OpenSSL's first queued reason.
// Clears the thread's OpenSSL error queue so later calls start clean.
[[noreturn]] inline void fail(CryptoErrorKind kind, const std::string& step) {
    std::string detail = step;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        detail += " (";
        detail += reason;
        detail += ")";
    }
    ERR_clear_error();
    throw CryptoError(kind, detail);
}

[[noreturn]] inline void fail(const std::string& step) {
    fail(CryptoErrorKind::internalFailure, step);
}

inline void check(int result, const char* step) {
    if (result != 1)
        fail(step);
}

}  // namespace velnor::openssl
