#include "local_execution/security/local_coding_grant_selection.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/secure_random.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/crypto/uuid.h"

namespace velnor::LocalCodingGrantSelection {

namespace {

namespace fs = std::filesystem;
using PolicyKind = RepositoryPolicyErrorKind;
using GrantKind = LocalCodingGrantErrorKind;

bool isWithin(const fs::path& path, const fs::path& root) {
    const auto relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// Every entry below `root`, hidden ones included: a link that resolves outside the tree refuses
// it, and so does any part that cannot be listed (the policy's own walk would count it clean).
void refuseLinksOut(const fs::path& root) {
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    const fs::recursive_directory_iterator end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_symlink(kindError)) {
            if (kindError)
                throw LocalCodingGrantError(GrantKind::unreadableFolder);
            continue;
        }
        std::error_code resolveError;
        const fs::path target = fs::weakly_canonical(it->path(), resolveError);
        if (resolveError || !(target == root || isWithin(target, root)))
            throw RepositoryPolicyError(PolicyKind::symlinkEscape);
    }
    if (error)
        throw LocalCodingGrantError(GrantKind::unreadableFolder);
}

std::mutex& keyMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

fs::path validate(const fs::path& folder, std::optional<fs::path> home) {
    // No folder at all, or a path the system would cut short at its NUL.
    if (folder.empty() || folder.native().find('\0') != std::string::npos)
        throw RepositoryPolicyError(PolicyKind::deniedRoot);
    std::error_code error;
    fs::path chosen = fs::absolute(folder, error).lexically_normal();
    if (error)
        throw RepositoryPolicyError(PolicyKind::movedRoot);
    // "/a/b/." normalises to "/a/b/": the same folder as "/a/b".
    if (!chosen.has_filename() && chosen.has_relative_path())
        chosen = chosen.parent_path();
    // The policy judges the path as chosen and as it really is; both must pass. A system root is
    // refused as such even when nothing is left there.
    RepositoryPolicy asChosen(
        chosen, [] { return std::string(); }, home);
    if (asChosen.isDenied(chosen))
        throw RepositoryPolicyError(PolicyKind::deniedRoot);
    if (!fs::exists(chosen, error))
        throw RepositoryPolicyError(PolicyKind::movedRoot);
    fs::path real = fs::canonical(chosen, error);
    if (error)
        real = chosen;
    RepositoryPolicy policy(
        real, [] { return std::string(); }, home);
    if (policy.isDenied(real))
        throw RepositoryPolicyError(PolicyKind::deniedRoot);
    refuseLinksOut(real);
    (void)policy.preflight({});
    return real;
}

std::array<std::uint8_t, 32> deviceKey(KeychainStoring& keychain) {
    std::lock_guard lock(keyMutex());
    std::array<std::uint8_t, 32> key{};
    try {
        if (const auto stored = keychain.read(kKeyService, kKeyAccount)) {
            if (stored->size() != key.size())
                throw LocalCodingGrantError(GrantKind::keyUnavailable);
            std::copy(stored->bytes().begin(), stored->bytes().end(), key.begin());
            return key;
        }
        key = secureRandomArray<32>();
        if (!keychain.write(kKeyService, kKeyAccount, key))
            throw LocalCodingGrantError(GrantKind::keyUnavailable);
        return key;
    } catch (const KeychainError&) {
        throw LocalCodingGrantError(GrantKind::keyUnavailable);
    }
}

LocalCodingGrantDraft draft(const fs::path& folder, std::string label, KeychainStoring& keychain,
                            std::optional<fs::path> home) {
    const fs::path real = validate(folder, std::move(home));
    const auto key = deviceKey(keychain);
    return {
        .safeLabel = std::move(label),
        .localResourceId = "resrc_" + Uuid::random().compactHex(true).substr(0, 12),
        .saltedRootHash = hexEncode(hmacSha256(key, asBytes(real.native()))),
        .allowedModes = {"repo_read"},
        .adapterAllowlist = {"codex"},
        .networkCeiling = "deny",
    };
}

}  // namespace velnor::LocalCodingGrantSelection
