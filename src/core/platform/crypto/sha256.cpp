/*
 * Computes SHA-256, HMAC-SHA256 and HKDF-SHA256 through OpenSSL's EVP interface. The algorithm
 * objects are fetched on first use and shared by later calls, while contexts belong to one call or
 * one hasher. HKDF extract runs on the HMAC function, expand runs on OpenSSL's KDF, and hkdfSha256
 * chains the two. A hasher can take data from construction on and again after each finish; a
 * moved-from one has no state and may only be assigned to or destroyed.
 */
#include "core/platform/crypto/sha256.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/params.h>

#include <climits>

#include "core/platform/crypto/openssl_support.h"

namespace velnor {

namespace {

// Fetched once: implicit fetches on every call are a known OpenSSL 3 slowdown.
const EVP_MD* sha256Algorithm() {
    // C++ runs this initialiser once even when threads race to it, and the reference is held for
    // the life of the process.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (md == nullptr)
        openssl::fail("fetch SHA256");
    return md;
}

EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        openssl::fail("fetch HMAC");
    return mac;
}

EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (kdf == nullptr)
        openssl::fail("fetch HKDF");
    return kdf;
}

// OpenSSL rejects a null pointer even for an empty input in some calls; point at a real byte.
const std::uint8_t* dataOrDummy(ByteView bytes) {
    static const std::uint8_t dummy = 0;
    return bytes.empty() ? &dummy : bytes.data();
}

constexpr std::size_t hashLength = 32;
// HKDF numbers its blocks with a single byte starting at 1, so 255 blocks of 32 bytes, 8160 in
// all, is the ceiling.
constexpr std::size_t maxHkdfOutput = 255 * hashLength;

}  // namespace

// ---- SHA-256 ----------------------------------------------------------------------------------

struct Sha256::State {
    openssl::MdCtx ctx{EVP_MD_CTX_new()};
    // Starts a new or used context from the beginning. The allocation above is checked here, so a
    // null context makes the Sha256 constructor throw.
    void reset() {
        if (!ctx)
            openssl::fail("allocate digest context");
        openssl::check(EVP_DigestInit_ex2(ctx.get(), sha256Algorithm(), nullptr), "SHA256 init");
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->reset();
}
// Defaulted here and not in the header because unique_ptr needs the complete State to delete it.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(ByteView data) {
    // An empty piece does not change the hash, and returning keeps a possible null pointer away
    // from OpenSSL.
    if (data.empty())
        return;
    openssl::check(EVP_DigestUpdate(state_->ctx.get(), data.data(), data.size()), "SHA256 update");
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int length = 0;
    openssl::check(EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &length), "SHA256 final");
    // A finalised context takes no more data until it is initialised again.
    state_->reset();
    return digest;
}

Sha256 Sha256::copy() const {
    // `out` gets its own context, whose fresh state is then overwritten, so the two hashers go on
    // independently.
    Sha256 out;
    openssl::check(EVP_MD_CTX_copy_ex(out.state_->ctx.get(), state_->ctx.get()), "SHA256 copy");
    return out;
}

Sha256Digest sha256(ByteView data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    openssl::check(EVP_Digest(dataOrDummy(data), data.size(), digest.data(), &length,
                              sha256Algorithm(), nullptr),
                   "SHA256");
    return digest;
}

// ---- HMAC -------------------------------------------------------------------------------------

Sha256Digest hmacSha256(ByteView key, ByteView message) {
    openssl::MacCtx ctx{EVP_MAC_CTX_new(hmacAlgorithm())};
    if (!ctx)
        openssl::fail("allocate HMAC context");
    // The parameter holds a pointer to this array, which must therefore outlive EVP_MAC_init. The
    // length 0 given with it tells OpenSSL to measure the string.
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // OpenSSL takes a null key to mean that none was given, so an empty key goes in as a real
    // address with size 0.
    openssl::check(EVP_MAC_init(ctx.get(), dataOrDummy(key), key.size(), params), "HMAC init");
    if (!message.empty())
        openssl::check(EVP_MAC_update(ctx.get(), message.data(), message.size()), "HMAC update");
    Sha256Digest mac{};
    std::size_t length = 0;
    openssl::check(EVP_MAC_final(ctx.get(), mac.data(), &length, mac.size()), "HMAC final");
    if (length != mac.size())
        openssl::fail("HMAC length");
    return mac;
}

bool isValidHmacSha256(ByteView key, ByteView message, ByteView code) {
    const Sha256Digest expected = hmacSha256(key, message);
    // An ordinary comparison stops at the first difference, and its timing would show how many
    // leading bytes were right.
    return constantTimeEquals(expected, code);
}

// ---- HKDF -------------------------------------------------------------------------------------

namespace {

SecretBytes runHkdf(int mode, ByteView key, ByteView info, std::size_t outLength) {
    openssl::KdfCtx ctx{EVP_KDF_CTX_new(hkdfAlgorithm())};
    if (!ctx)
        openssl::fail("allocate HKDF context");
    char digestName[] = "SHA256";
    // Sized for mode, digest, key, optional info and the end marker; one more parameter needs a
    // larger array.
    OSSL_PARAM params[5];
    std::size_t n = 0;
    params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(
        OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(dataOrDummy(key)), key.size());
    // Leaving the parameter out is the same as empty info, which is HKDF's default.
    if (!info.empty())
        params[n++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size());
    params[n] = OSSL_PARAM_construct_end();
    SecretBytes out(outLength);
    openssl::check(EVP_KDF_derive(ctx.get(), out.mutableBytes().data(), outLength, params),
                   "HKDF derive");
    return out;
}

}  // namespace

SymmetricKey hkdfSha256Extract(ByteView salt, ByteView inputKeyMaterial) {
    // Extract is HMAC(salt, IKM) by definition (RFC 5869 2.2). Computing it directly also covers
    // an empty IKM, which OpenSSL's HKDF refuses as a missing key. An empty salt stands for HashLen
    // zeros, and HMAC pads an empty key with zeros to the same result.
    Sha256Digest prk = hmacSha256(salt, inputKeyMaterial);
    SymmetricKey key{ByteView(prk)};
    // `key` has its own copy by now, so the stack copy can go. OPENSSL_cleanse is used because a
    // plain memset before the end of scope may be optimised away.
    OPENSSL_cleanse(prk.data(), prk.size());
    return key;
}

SymmetricKey hkdfSha256Expand(const SymmetricKey& pseudorandomKey, ByteView info,
                              std::size_t outputByteCount) {
    if (outputByteCount == 0 || outputByteCount > maxHkdfOutput)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize,
                          "HKDF output length must be 1...8160 bytes");
    // Extract always yields 32 bytes, so this only stops keys made elsewhere, such as a 16-byte
    // one.
    if (pseudorandomKey.size() < hashLength)
        throw CryptoError(CryptoErrorKind::incorrectParameterSize,
                          "HKDF pseudorandom key must be at least 32 bytes");
    return SymmetricKey(
        runHkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, pseudorandomKey.bytes(), info, outputByteCount));
}

SymmetricKey hkdfSha256(ByteView inputKeyMaterial, ByteView salt, ByteView info,
                        std::size_t outputByteCount) {
    // Extract takes the salt first, the reverse of this function's order. Both are ByteView, so
    // the compiler would not notice a swap.
    return hkdfSha256Expand(hkdfSha256Extract(salt, inputKeyMaterial), info, outputByteCount);
}

}  // namespace velnor
