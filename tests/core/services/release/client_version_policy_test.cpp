// The policy record's strict decoder, the dotted versions, the admission decision, the staleness
// rule and the launch eligibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_support.h"
#include "core/services/release/client_version_policy.h"

namespace velnor {
namespace {

using Code = ClientVersionPolicyErrorCode;
using Decision = ClientVersionPolicyDecision;
using Mode = ClientVersionPolicyMode;
constexpr auto kLinux = ClientVersionPlatform::linuxDesktop;

// The eight keys in the order the backend writes them; each case replaces one raw value.
struct WireField {
    std::string key;
    std::string raw;
};
std::vector<WireField> validFields() {
    return {{"schema_version", "1"},
            {"revision", "5"},
            {"platform", "\"linux\""},
            {"mode", "\"enforce\""},
            {"minimum_short_version", "\"2.4.0\""},
            {"minimum_build", "100"},
            {"update_url", "\"https://velnor.example/download\""},
            {"updated_at", "\"2026-05-01T12:30:00Z\""}};
}
std::string wire(const std::vector<WireField>& fields) {
    std::string out = "{";
    for (const auto& field : fields) {
        if (out.size() > 1)
            out += ",";
        out += "\"" + field.key + "\":" + field.raw;
    }
    return out + "}";
}
std::string wireWith(const std::string& key, const std::string& raw) {
    auto fields = validFields();
    for (auto& field : fields)
        if (field.key == key)
            field.raw = raw;
    return wire(fields);
}

template <typename F>
std::optional<Code> errorOf(F&& call) {
    try {
        call();
    } catch (const ClientVersionPolicyError& error) {
        return error.kind();
    }
    return std::nullopt;
}

ClientVersionPolicy policy(std::uint64_t revision, Mode mode, std::string minimum,
                           std::uint64_t build, std::string updatedAt = "2026-05-01T12:00:00Z") {
    return ClientVersionPolicy::make(revision, kLinux, mode, minimum, build, std::nullopt,
                                     *iso8601::parse(updatedAt));
}

TEST(ClientVersionPolicy, SupportCodesNameEachFailure) {
    EXPECT_EQ(ClientVersionPolicyError(Code::unavailable).supportCode(), "CLIENT-POLICY-001");
    EXPECT_EQ(ClientVersionPolicyError(Code::invalidResponse).supportCode(), "CLIENT-POLICY-002");
    EXPECT_EQ(ClientVersionPolicyError(Code::invalidLocalVersion).supportCode(),
              "CLIENT-POLICY-003");
    EXPECT_EQ(ClientVersionPolicyError(Code::staleResponse).supportCode(), "CLIENT-POLICY-004");
    // The support code is all a person is shown.
    EXPECT_EQ(ClientVersionPolicyError(Code::staleResponse).userMessage(), "CLIENT-POLICY-004");
}

TEST(ClientVersionPolicy, DecodesTheEightKeyRecord) {
    const auto decoded = ClientVersionPolicy::decodeStrict(wire(validFields()), kLinux);
    EXPECT_EQ(decoded.revision, 5u);
    EXPECT_EQ(decoded.platform, kLinux);
    EXPECT_EQ(decoded.mode, Mode::enforce);
    EXPECT_EQ(decoded.minimumShortVersion, "2.4.0");
    EXPECT_EQ(decoded.parsedMinimumShortVersion, (std::vector<std::uint64_t>{2, 4, 0}));
    EXPECT_EQ(decoded.minimumBuild, 100u);
    EXPECT_EQ(decoded.updateURL, "https://velnor.example/download");
    EXPECT_EQ(decoded.updatedAt, *iso8601::parse("2026-05-01T12:30:00Z"));

    // Keys in any order; a null update URL is no URL.
    auto fields = validFields();
    std::reverse(fields.begin(), fields.end());
    fields[7 - 6].raw = "null";  // update_url
    const auto reordered = ClientVersionPolicy::decodeStrict(wire(fields), kLinux);
    EXPECT_EQ(reordered.updateURL, std::nullopt);

    const auto other = ClientVersionPolicy::decodeStrict(
        wireWith("minimum_short_version", "\"02.04.00\""), kLinux);
    EXPECT_EQ(other.parsedMinimumShortVersion, (std::vector<std::uint64_t>{2, 4, 0}));
    EXPECT_EQ(
        ClientVersionPolicy::decodeStrict(wireWith("minimum_build", "0"), kLinux).minimumBuild, 0u);
    EXPECT_EQ(ClientVersionPolicy::decodeStrict(wireWith("mode", "\"observe\""), kLinux).mode,
              Mode::observe);
    EXPECT_EQ(ClientVersionPolicy::decodeStrict(
                  wireWith("updated_at", "\"2026-05-01T12:30:00.250+02:00\""), kLinux)
                  .updatedAt,
              *iso8601::parse("2026-05-01T10:30:00.250Z"));
    EXPECT_EQ(ClientVersionPolicy::decodeStrict(wireWith("revision", "9223372036854775807"), kLinux)
                  .revision,
              9223372036854775807ULL);
}

TEST(ClientVersionPolicy, RefusesEveryBrokenRecordAsAnInvalidResponse) {
    auto withoutURL = validFields();
    withoutURL.erase(withoutURL.begin() + 6);
    auto withNinth = validFields();
    withNinth.push_back({"note", "\"hi\""});
    auto duplicated = validFields();
    duplicated.push_back({"revision", "6"});

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty body", ""},
        {"not JSON", "{\"schema_version\":1,"},
        {"an array", "[" + wire(validFields()) + "]"},
        {"16385 bytes", wire(validFields()) + std::string(16385 - wire(validFields()).size(), ' ')},
        {"no update_url key", wire(withoutURL)},
        {"a ninth key", wire(withNinth)},
        {"a duplicated key", wire(duplicated)},
        {"schema version 2", wireWith("schema_version", "2")},
        {"schema version 1.0", wireWith("schema_version", "1.0")},
        {"revision 1.0", wireWith("revision", "1.0")},
        {"revision 1e1", wireWith("revision", "1e1")},
        {"revision true", wireWith("revision", "true")},
        {"revision as text", wireWith("revision", "\"5\"")},
        {"revision 0", wireWith("revision", "0")},
        {"revision -3", wireWith("revision", "-3")},
        {"revision 2^63", wireWith("revision", "9223372036854775808")},
        {"minimum build -1", wireWith("minimum_build", "-1")},
        {"minimum build 2^63", wireWith("minimum_build", "9223372036854775808")},
        {"another platform", wireWith("platform", "\"macos\"")},
        {"platform null", wireWith("platform", "null")},
        {"mode with a capital", wireWith("mode", "\"Enforce\"")},
        {"another mode", wireWith("mode", "\"block\"")},
        {"two components", wireWith("minimum_short_version", "\"2.4\"")},
        {"four components", wireWith("minimum_short_version", "\"2.4.0.1\"")},
        {"a letter", wireWith("minimum_short_version", "\"2.4.0b\"")},
        {"a sign", wireWith("minimum_short_version", "\"+2.4.0\"")},
        {"an empty component", wireWith("minimum_short_version", "\"2..0\"")},
        {"a number for the version", wireWith("minimum_short_version", "240")},
        {"http update URL", wireWith("update_url", "\"http://velnor.example/download\"")},
        {"update URL with a user", wireWith("update_url", "\"https://u:p@velnor.example/\"")},
        {"update URL without host", wireWith("update_url", "\"https:///download\"")},
        {"update URL the reader rewrites", wireWith("update_url", "\"HTTPS://velnor.example/\"")},
        {"update URL with a space", wireWith("update_url", "\"https://velnor.example/a b\"")},
        {"update URL as a number", wireWith("update_url", "7")},
        {"time without zone", wireWith("updated_at", "\"2026-05-01T12:30:00\"")},
        {"offset without colon", wireWith("updated_at", "\"2026-05-01T12:30:00+0200\"")},
        {"time of 65 bytes",
         wireWith("updated_at", "\"2026-05-01T12:30:00." + std::string(44, '1') + "Z\"")},
        {"time as a number", wireWith("updated_at", "1777638600")},
    };
    for (const auto& [name, body] : cases) {
        EXPECT_EQ(errorOf([&] { ClientVersionPolicy::decodeStrict(body, kLinux); }),
                  Code::invalidResponse)
            << name;
    }
}

TEST(ClientVersionPolicy, ABodyOfExactlyTheCapIsRead) {
    const std::string body = wire(validFields());
    const std::string padded = body + std::string(16384 - body.size(), ' ');
    ASSERT_EQ(padded.size(), 16384u);
    EXPECT_EQ(ClientVersionPolicy::decodeStrict(padded, kLinux).revision, 5u);
}

TEST(ClientVersionPolicy, InstalledVersionNeedsThreeNumbersAndABuildOfOneToThree) {
    const auto installed = InstalledClientVersion::make("2.4.0", "99.5");
    EXPECT_EQ(installed.parsedShortVersion, (std::vector<std::uint64_t>{2, 4, 0}));
    EXPECT_EQ(installed.parsedBuild, (std::vector<std::uint64_t>{99, 5}));
    for (const auto& [shortVersion, build] :
         std::vector<std::pair<std::string, std::string>>{{"2.4", "1"},
                                                          {"2.4.0", ""},
                                                          {"2.4.0", "1.2.3.4"},
                                                          {"2.4.0-beta", "1"},
                                                          {"2.4.0", "1 "},
                                                          {"2.4.0", "١"},
                                                          {"99999999999999999999.0.0", "1"}}) {
        EXPECT_EQ(errorOf([&] { InstalledClientVersion::make(shortVersion, build); }),
                  Code::invalidLocalVersion)
            << shortVersion << " / " << build;
    }
}

TEST(ClientVersionPolicy, DottedNumbersCompareWithMissingPlacesAsZero) {
    using V = std::vector<std::uint64_t>;
    EXPECT_EQ(client_version::compareDotted(V{1, 2}, V{1, 2, 0}), 0);
    EXPECT_EQ(client_version::compareDotted(V{1, 10}, V{1, 9}), 1);
    EXPECT_EQ(client_version::compareDotted(V{1, 9}, V{1, 10}), -1);
    EXPECT_EQ(client_version::compareDotted(V{}, V{}), 0);
    EXPECT_EQ(client_version::parseUnsignedDotted(std::string(129, '1'), 1, 3), std::nullopt);
}

TEST(ClientVersionPolicy, AdmissionEnforcesTheMinimumVersionThenBuild) {
    EXPECT_EQ(
        policy(1, Mode::observe, "99.0.0", 1).admission(InstalledClientVersion::make("0.0.1", "1")),
        Decision::allowed);
    const auto enforced = policy(1, Mode::enforce, "2.4.0", 100);
    const std::vector<std::tuple<std::string, std::string, Decision>> cases = {
        {"2.3.9", "500", Decision::updateRequired},  {"2.4.0", "99", Decision::updateRequired},
        {"2.4.0", "100", Decision::allowed},         {"2.4.1", "1", Decision::allowed},
        {"2.4.0", "99.5", Decision::updateRequired}, {"2.4.0", "100.0.1", Decision::allowed},
        {"2.4.0", "100.0.0", Decision::allowed},
    };
    for (const auto& [version, build, expected] : cases)
        EXPECT_EQ(enforced.admission(InstalledClientVersion::make(version, build)), expected)
            << version << " build " << build;
}

TEST(ClientVersionPolicy, StalenessRefusesOlderRevisionsAndReusedOnes) {
    const auto accepted = policy(5, Mode::enforce, "2.4.0", 100, "2026-05-01T12:00:00Z");
    EXPECT_FALSE(policy(5, Mode::enforce, "2.4.0", 100, "2026-05-01T12:00:00Z").isStale(accepted));
    EXPECT_TRUE(policy(5, Mode::enforce, "2.4.0", 101, "2026-05-01T12:00:00Z").isStale(accepted));
    EXPECT_TRUE(policy(4, Mode::enforce, "2.4.0", 100, "2026-06-01T12:00:00Z").isStale(accepted));
    EXPECT_TRUE(policy(6, Mode::enforce, "2.4.0", 100, "2026-04-01T12:00:00Z").isStale(accepted));
    EXPECT_FALSE(policy(6, Mode::observe, "1.0.0", 1, "2026-05-01T12:00:00Z").isStale(accepted));
}

TEST(ClientVersionPolicy, OnlyTheOrdinaryLaunchOfACheckedFlavourAsksTheBackend) {
    const AuthConfigurationResult ready =
        ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
    const AuthConfigurationResult blocked =
        AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
    const AuthConfigurationResult unconfigured = AuthConfigurationUnconfigured{};
    using F = AuthBuildFlavor;
    for (const auto& configuration : {ready, blocked, unconfigured}) {
        for (const F flavor : {F::production, F::development, F::internalQA, F::test})
            EXPECT_FALSE(client_version::requiresCheck(flavor, false, configuration));
        EXPECT_TRUE(client_version::requiresCheck(F::production, true, configuration));
        EXPECT_FALSE(client_version::requiresCheck(F::internalQA, true, configuration));
        EXPECT_FALSE(client_version::requiresCheck(F::test, true, configuration));
    }
    EXPECT_TRUE(client_version::requiresCheck(F::development, true, ready));
    EXPECT_TRUE(client_version::requiresCheck(F::development, true, blocked));
    EXPECT_FALSE(client_version::requiresCheck(F::development, true, unconfigured));
}

}  // namespace
}  // namespace velnor
