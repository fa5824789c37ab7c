#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/foundation/error.h"

namespace velnor {

enum class CryptoErrorKind {
    // A sealed box or signature did not verify: wrong key, wrong associated data or tampered bytes.
    authenticationFailure,
    // An input had the wrong length: a key, a nonce, a truncated sealed box, a requested output.
    incorrectParameterSize,
    // Key bytes were the right size but unusable (for example a key agreement with a low-order
    // point that yields an all-zero secret).
    invalidKey,
    // The cryptographic library itself failed; not caused by the input.
    internalFailure,
};

constexpr auto enumNames(CryptoErrorKind) {
    return std::array{
        std::pair{CryptoErrorKind::authenticationFailure, "authenticationFailure"},
        std::pair{CryptoErrorKind::incorrectParameterSize, "incorrectParameterSize"},
        std::pair{CryptoErrorKind::invalidKey, "invalidKey"},
        std::pair{CryptoErrorKind::internalFailure, "internalFailure"},
    };
}

class CryptoError : public Error {
  public:
    CryptoError(CryptoErrorKind kind, std::string detail);

    CryptoErrorKind kind() const noexcept { return kind_; }
    // What failed, for logs and tests; never holds key material or plaintext.
    const std::string& detail() const noexcept { return detail_; }

  private:
    CryptoErrorKind kind_;
    std::string detail_;
};

}  // namespace velnor
