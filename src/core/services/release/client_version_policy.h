#pragma once

// The backend's minimum-client-version policy for this platform, the version this build runs as,
// and the decision between them. Everything here is pure: the strict decoder of the wire record,
// the dotted-version rules, the admission decision, the staleness rule against a policy already
// accepted, and whether a launch checks its version at all.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"
#include "core/services/auth/auth_configuration.h"

namespace velnor {

// The platform named to the backend. This build only ever runs on Linux desktops.
enum class ClientVersionPlatform { linuxDesktop };

constexpr auto enumNames(ClientVersionPlatform) {
    return std::array{std::pair{ClientVersionPlatform::linuxDesktop, "linux"}};
}

enum class ClientVersionPolicyMode {
    observe,  // reported, never blocks
    enforce,  // a client below the minimum must update before it may run
};

constexpr auto enumNames(ClientVersionPolicyMode) {
    return std::array{std::pair{ClientVersionPolicyMode::observe, "observe"},
                      std::pair{ClientVersionPolicyMode::enforce, "enforce"}};
}

enum class ClientVersionPolicyErrorCode {
    unavailable,          // no policy obtained: no backend, transport failure, cancellation
    invalidResponse,      // the response or the record broke a rule
    invalidLocalVersion,  // this build's own version or build number does not parse
    staleResponse,        // older than, or in conflict with, a policy already accepted
};

// The support code is the only part of these errors a person sees; it carries no detail.
class ClientVersionPolicyError : public Error {
  public:
    using Code = ClientVersionPolicyErrorCode;

    explicit ClientVersionPolicyError(Code code);

    Code kind() const noexcept { return kind_; }
    std::string_view supportCode() const noexcept { return supportCode(kind_); }
    static std::string_view supportCode(Code code) noexcept;

  private:
    Code kind_;
};

// The version this build runs as: a marketing version of exactly three dotted numbers and a build
// of one to three.
struct InstalledClientVersion {
    std::string shortVersion;
    std::string build;
    std::vector<std::uint64_t> parsedShortVersion;
    std::vector<std::uint64_t> parsedBuild;

    // Throws ClientVersionPolicyError(invalidLocalVersion) when either does not parse.
    static InstalledClientVersion make(std::string_view shortVersion, std::string_view build);

    bool operator==(const InstalledClientVersion&) const = default;
};

enum class ClientVersionPolicyDecision { allowed, updateRequired };

struct ClientVersionPolicy {
    static constexpr std::int64_t schemaVersion = 1;
    static constexpr std::size_t maximumWireBytes = 16384;
    static constexpr std::uint64_t maximumRevision = 9223372036854775807ULL;

    std::uint64_t revision = 0;  // 1 to maximumRevision
    ClientVersionPlatform platform = ClientVersionPlatform::linuxDesktop;
    ClientVersionPolicyMode mode = ClientVersionPolicyMode::observe;
    std::string minimumShortVersion;       // three dotted numbers
    std::uint64_t minimumBuild = 0;        // 0 to maximumRevision
    std::optional<std::string> updateURL;  // absent or a valid https URL
    Timestamp updatedAt;
    std::vector<std::uint64_t> parsedMinimumShortVersion;

    // Validates and fills parsedMinimumShortVersion. Throws ClientVersionPolicyError
    // (invalidResponse) on a revision outside its range, a build above the maximum, a minimum
    // version that is not three dotted numbers, or an update URL that is not a plain https URL.
    static ClientVersionPolicy make(std::uint64_t revision, ClientVersionPlatform platform,
                                    ClientVersionPolicyMode mode,
                                    std::string_view minimumShortVersion,
                                    std::uint64_t minimumBuild,
                                    std::optional<std::string> updateURL, Timestamp updatedAt);

    // The strict reader of the wire record: exactly the eight keys, integers written as integers,
    // the platform asked for. Every failure is ClientVersionPolicyError(invalidResponse).
    static ClientVersionPolicy decodeStrict(std::string_view body,
                                            ClientVersionPlatform expectedPlatform);

    ClientVersionPolicyDecision admission(const InstalledClientVersion& installed) const;

    // True when this policy must not replace `accepted`: a lower revision, a higher revision with
    // an earlier time stamp, or the same revision with different content.
    bool isStale(const ClientVersionPolicy& accepted) const;

    bool operator==(const ClientVersionPolicy&) const = default;
};

namespace client_version {

// The components of a dotted number of ASCII digits, each at most maximumRevision; nothing for
// an empty or over-long text, an empty component, or a count outside the one asked for.
std::optional<std::vector<std::uint64_t>> parseUnsignedDotted(std::string_view text,
                                                              std::size_t minimumComponents,
                                                              std::size_t maximumComponents);

// -1, 0 or 1; a missing position counts as 0, so [1, 2] equals [1, 2, 0].
int compareDotted(const std::vector<std::uint64_t>& left, const std::vector<std::uint64_t>& right);

// Whether this launch asks the backend for its policy. Only the ordinary launch on the persisted
// workspace checks; production always does, development only with a backend configuration
// (ready or blocked), internal QA and test builds never do. No environment variable can switch
// the check off.
bool requiresCheck(AuthBuildFlavor flavor, bool isPersistedLaunch,
                   const AuthConfigurationResult& configuration);

}  // namespace client_version

}  // namespace velnor
