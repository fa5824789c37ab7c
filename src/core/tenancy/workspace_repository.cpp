/*
 * Builds each key from a new random UUID, so calls share no state.
 */
#include "core/tenancy/workspace_repository.h"

#include "core/platform/crypto/uuid.h"

namespace velnor::WorkspaceIdempotencyKey {

std::string make() {
    return Uuid::random().compactHex(/*upperCase=*/true);
}

}  // namespace velnor::WorkspaceIdempotencyKey
