/*
 * Builds the exception for failed cryptography: the base Error gets the kind's name and a fixed
 * message chosen by kind, while the specific detail stays in a field of its own.
 */
#include "core/platform/crypto/crypto_error.h"

#include "core/platform/json/json_support.h"

namespace velnor {

namespace {
const char* userMessageFor(CryptoErrorKind kind) {
    switch (kind) {
        case CryptoErrorKind::authenticationFailure:
            return "The data could not be verified.";
        case CryptoErrorKind::incorrectParameterSize:
        case CryptoErrorKind::invalidKey:
            return "The data or key is not valid.";
        case CryptoErrorKind::internalFailure:
            // Falls through to the generic text, which also serves a value outside the
            // enumerators.
            break;
    }
    return "A cryptographic operation failed.";
}
}  // namespace

CryptoError::CryptoError(CryptoErrorKind kind, std::string detail)
    : Error(std::string(enumName(kind)), userMessageFor(kind)),
      kind_(kind),
      detail_(std::move(detail)) {}

}  // namespace velnor
