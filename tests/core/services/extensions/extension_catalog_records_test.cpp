/*
 * Feeds hand-built JSON to the extension catalog's wire decoder and checks which rule refuses it,
 * or what the decoded record says about itself. String builders produce rows that decode as they
 * stand; tests then spoil a field or two, so the reported error shows which check came first. Two
 * verdicts are kept apart: a decoding error means there is no record, while a blocking cause
 * belongs to a record that decoded but cannot be used. Several records are also encoded and
 * decoded again to show what survives. The last test turns to the query scopes, commands, mutation
 * IDs and read outcomes built around those records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "core/services/extensions/extension_catalog_queries.h"
#include "core/services/extensions/extension_catalog_records.h"
#include "core/services/extensions/extension_catalog_wire.h"

namespace velnor {
namespace {

using E = ExtensionCatalogDecodingError;
using W = ExtensionCatalogWire;

// Shared by the builders below, so that a refusal comes from the field a test changed and not from
// absent provenance.
const std::string kProvenance = R"({"verified_at":"2026-01-02T03:04:05Z","revision":3})";
// versionDetail searches this text for the quoted word "verified" and swaps the first match, so no
// earlier key or value may be that same quoted word.
const std::string kEvidence =
    R"({"digest_prefix":"0123456789ab","state":"verified","trust_root":"first_party_in_tree","trust_root_freshness":"x","publisher_label":"Velnor","file_count":1,"total_bytes":2})";

// Takes loose fields instead of a finished object, so a caller can leave one out, repeat a key or
// add a foreign one. The fields must not be empty, because a comma follows them.
std::string packageRow(const std::string& fields) {
    return "{" + fields + R"(,"provenance":)" + kProvenance + "}";
}

// The arguments are pasted in without escaping. A caller that wants a newline in the name passes
// the JSON escape, since a raw one would make the text invalid JSON.
std::string goodPackageFields(const std::string& name = "Writer",
                              const std::string& lifecycle = "active",
                              const std::string& kind = "declarative_manifest") {
    return R"("plugin_id":"writer","display_name":")" + name +
           R"(","summary":"Drafts","package_kind":")" + kind + R"(","lifecycle":")" + lifecycle +
           R"(","source":"system")";
}

// The data classes are the inside of a JSON array, quotes included: passing "D0","D9" with its
// quotes gives an array of two strings.
std::string versionDetail(const std::string& version, const std::string& lifecycle = "published",
                          const std::string& evidenceState = "verified",
                          const std::string& dataClasses = R"("D0","D2")") {
    std::string evidence = kEvidence;
    // The length 10 is the eight letters of the word plus its two quotes. Searching with the
    // quotes keeps the match to a whole JSON string.
    evidence.replace(evidence.find("\"verified\""), 10, "\"" + evidenceState + "\"");
    return R"({"plugin_id":"writer","version":")" + version + R"(","lifecycle":")" + lifecycle +
           R"(","package_kind":"declarative_manifest","evidence":)" + evidence +
           R"(,"declared_effects":["read","write"],"declared_egress":"none","declared_data_classes":[)" +
           dataClasses +
           R"(],"min_runtime_version":"1.0.0","max_runtime_version":"2.0.0","provenance":)" +
           kProvenance + "}";
}

// Tells three results apart through two checks. A decoded record fails the expectation here; a
// refusal by a catalog rule returns that rule's error; a refusal without a catalog error returns
// nullopt. A test that expects nullopt from this helper therefore still expects a failure.
template <typename T>
std::optional<E> errorOf(const std::string& json) {
    const auto result = W::decode<T>(json);
    EXPECT_FALSE(result.ok()) << json.substr(0, 160);
    return result.catalogError();
}

// The scan works on raw text with no record type named, so its size, depth and key rules do not
// depend on which record is being read.
TEST(ExtensionCatalogWire, ScanBoundsSizeDepthAndAuthorityKeys) {
    // Exactly the bound parses; one more byte is refused unparsed.
    std::string exact = "\"" + std::string(W::maximumResponseBytes - 2, 'a') + "\"";
    // The body is the bound less two letters, plus two quotes, which makes exactly the bound.
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys(exact), std::nullopt);
    // A trailing space is legal after a JSON value, so the length alone can be the reason for the
    // refusal.
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys(exact + " "), E::invalidLength);
    // Text that is not JSON is a type error. A bare number is JSON without any keys, so the next
    // check lets it through.
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys("{not json"), E::invalidType);
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys("42"), std::nullopt);

    // The argument is the array depth: nested(2) gives [[1]].
    auto nested = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') + "1" +
               std::string(static_cast<std::size_t>(levels), ']');
    };
    // Depth 32 is the last one accepted. Depth 33 and depth 400 give the same error, which is the
    // one used for excess bytes too.
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys(nested(32)), std::nullopt);
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys(nested(33)), E::invalidLength);
    EXPECT_EQ(W::rejectForbiddenAuthorityKeys(nested(400)), E::invalidLength);

    struct Case {
        std::string json;
        std::optional<E> error;
    };
    // Forbidden keys are found at any depth, inside arrays as well as objects, and in both camel
    // case and snake case. The match is exact on case, so userID and Enabled pass, and it looks at
    // keys alone, so "role" or "enabled" as a value passes.
    const std::vector<Case> cases = {
        {R"({"rows":[{},{},{"provenance":{"enabled":false}}]})", E::forbiddenAuthorityKey},
        {R"({"a":{"b":{"userId":1}}})", E::forbiddenAuthorityKey},
        {R"({"user_id":1})", E::forbiddenAuthorityKey},
        {R"({"grantedCapabilities":[]})", E::forbiddenAuthorityKey},
        {R"({"union_grants":[]})", E::forbiddenAuthorityKey},
        {R"({"userID":1,"Enabled":true,"roles":[],"ROLE":1})", std::nullopt},
        {R"({"summary":"role","x":["enabled"]})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::rejectForbiddenAuthorityKeys(c.json), c.error) << c.json;

    // A set, because a name spelled the same in both lists must count once in the total.
    std::set<std::string> all(W::forbiddenAuthorityKeys().begin(),
                              W::forbiddenAuthorityKeys().end());
    all.insert(W::forbiddenAuthorityKeysWireForm().begin(),
               W::forbiddenAuthorityKeysWireForm().end());
    EXPECT_EQ(all.size(), 21u);
    EXPECT_TRUE(all.count("actorId"));
    // A name made of underscores alone comes back unchanged instead of empty. In a normal name the
    // part after an underscore gets one capital and the rest in lower case, so CAPABILITIES
    // becomes Capabilities.
    EXPECT_EQ(W::camelCased("__"), "__");
    EXPECT_EQ(W::camelCased("granted_CAPABILITIES"), "grantedCapabilities");
}

TEST(ExtensionCatalogWire, FloatingVersionsAndDisplayText) {
    // Ranges, wildcards and bare words such as "beta" all float, and the alias is recognized in
    // upper, lower or mixed case.
    for (const std::string floating : {"latest", "Latest", "LATEST", "*", "1.*", "^1.0.0", "~1.0.0",
                                       ">=1.0.0", "=1.0.0", "1.x", "1.2.X", "beta"})
        EXPECT_TRUE(W::isFloatingVersionAlias(floating)) << floating;
    // Not floating does not mean valid. "1.2" passes this check and is refused later as
    // invalidVersion, so the two errors stay distinct for the reader of a failure.
    for (const std::string fixed : {"v1.2.3", "1.2", "01.2.3", "", "1.2.3-beta"})
        EXPECT_FALSE(W::isFloatingVersionAlias(fixed)) << fixed;

    // requireDisplayText reports by throwing; this turns the exception into a value so the cases
    // below can be compared in one line each.
    auto displayError = [](const std::string& text) -> std::optional<E> {
        try {
            W::requireDisplayText(text);
            return std::nullopt;
        } catch (const ExtensionCatalogDecodingFailure& f) {
            return f.error();
        }
    };
    // The limit is inclusive: 512 letters pass and 513 do not.
    EXPECT_EQ(displayError(std::string(512, 'a')), std::nullopt);
    EXPECT_EQ(displayError(std::string(513, 'a')), E::invalidLength);
    // White space with nothing else counts as a missing field, not as a text that is too short.
    EXPECT_EQ(displayError(" \n\t "), E::missingField);
    // Blank is judged by Unicode white space, not ASCII alone.
    for (const char* blank : {"\u00a0", "\u3000\u3000", "\u2028 \u0085", "\u2009\n"})
        EXPECT_EQ(displayError(blank), E::missingField) << blank;
    // Outer white space is accepted as long as something visible stands between it.
    EXPECT_EQ(displayError("  x  "), std::nullopt);
    EXPECT_EQ(displayError("\u00a0x\u3000"), std::nullopt);
}

// Where an input breaks two rules at once, the expected error fixes which one is checked first.
// Changing the order of checks in the decoder changes these results even if each rule stays the
// same.
TEST(ExtensionCatalogRecords, PackageRowRulesInOrder) {
    // The padded name must come back with its spaces: blankness is tested on the text, but the
    // stored value is not trimmed.
    const std::string good = packageRow(goodPackageFields("  Writer  "));
    const auto ok = W::decode<PluginPackageSummary>(good);
    ASSERT_TRUE(ok.ok()) << ok.failure()->detail;
    EXPECT_EQ(ok.value()->displayName, "  Writer  ");
    EXPECT_EQ(ok.value()->blockingCause(), std::nullopt);
    EXPECT_EQ(ok.value()->brandMarkID, std::nullopt);

    // This row has a null workspace, a malformed ID and no display name. The mere presence of the
    // tenant key is reported ahead of the other two, whatever its value.
    EXPECT_EQ(
        errorOf<PluginPackageSummary>(packageRow(R"("workspace_id":null,"plugin_id":"has space")")),
        E::ambiguousTenantScope);
    // The key plugin_id appears twice. The error shows that the second value is the one judged,
    // since "writer" is accepted in the other rows.
    EXPECT_EQ(errorOf<PluginPackageSummary>(
                  packageRow(goodPackageFields() + R"(,"plugin_id":"https://x")")),
              E::invalidID);
    EXPECT_EQ(errorOf<PluginPackageSummary>(packageRow(goodPackageFields(std::string(513, 'n')))),
              E::invalidLength);
    // The doubled backslash leaves an escape for the JSON parser, so the name is blank only after
    // parsing.
    EXPECT_EQ(errorOf<PluginPackageSummary>(packageRow(goodPackageFields(" \\n "))),
              E::missingField);
    EXPECT_EQ(errorOf<PluginPackageSummary>(packageRow(goodPackageFields("\\u00a0\\u3000"))),
              E::missingField);
    // Blank name but no provenance: the missing key is reported, not the display text.
    EXPECT_EQ(errorOf<PluginPackageSummary>("{" + goodPackageFields(" ") + "}"), std::nullopt);

    struct Case {
        std::string lifecycle, kind;
        std::optional<ExtensionBlockingCause> cause;
    };
    using C = ExtensionBlockingCause;
    // An unknown word is not a decoding error, it blocks the record instead. It also outranks the
    // lifecycle: a draft of kind "wasm" is unsupportedValue, while a draft of a known kind is
    // notPublished. A deprecated package is not blocked.
    for (const Case& c :
         std::vector<Case>{{"archived", "declarative_manifest", C::unsupportedValue},
                           {"draft", "wasm", C::unsupportedValue},
                           {"draft", "declarative_manifest", C::notPublished},
                           {"revoked", "declarative_manifest", C::revoked},
                           {"deprecated", "declarative_manifest", std::nullopt}}) {
        const auto row = W::decode<PluginPackageSummary>(
            packageRow(goodPackageFields("W", c.lifecycle, c.kind)));
        ASSERT_TRUE(row.ok());
        EXPECT_EQ(row.value()->blockingCause(), c.cause) << c.lifecycle << " " << c.kind;
    }

    // Identity is the plugin alone; encoding round-trips every field.
    const auto other = W::decode<PluginPackageSummary>(
        packageRow(goodPackageFields("Other") + R"(,"brand_mark_id":"mark-1")"));
    // The display names and brand marks differ, yet the rows are equal and hash alike. Code that
    // needs to notice changed content cannot rely on equality.
    EXPECT_EQ(*other.value(), *ok.value());
    EXPECT_EQ(other.value()->hashValue(), ok.value()->hashValue());
    // Because equality looks at the plugin alone, the round trip has to be checked field by field.
    for (const auto* row : {ok.value(), other.value()}) {
        const auto text = encodeCatalogJson(*row);
        // An absent brand mark is left out of the text altogether, not written as null.
        EXPECT_EQ(text.find("brand_mark_id") != std::string::npos, row->brandMarkID.has_value());
        const auto again = W::decode<PluginPackageSummary>(text);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value()->displayName, row->displayName);
        EXPECT_EQ(again.value()->brandMarkID, row->brandMarkID);
        EXPECT_EQ(again.value()->provenance, row->provenance);
    }
}

// Decoding errors and blocking causes sit in one table because a row can have one or the other,
// never both: a refused version yields no record to ask for a cause.
TEST(ExtensionCatalogRecords, VersionDetailVersionsAndBlockingCauses) {
    using C = ExtensionBlockingCause;
    struct Case {
        std::string json;
        std::optional<E> error;
        std::optional<C> cause;
    };
    // Two rows share the unknown class "D9". With verified evidence the cause is unsupportedValue,
    // with invalid evidence it is quarantined, so bad evidence outranks an unknown word. A
    // deprecated version passes its lifecycle but still needs verified evidence.
    const std::vector<Case> cases = {
        {versionDetail("1.2.3"), std::nullopt, std::nullopt},
        {versionDetail("^1.2.3"), E::floatingVersion, std::nullopt},
        {versionDetail("LATEST"), E::floatingVersion, std::nullopt},
        {versionDetail("1.2"), E::invalidVersion, std::nullopt},
        {versionDetail("1.2.3", "published", "verified", R"("D0","D9")"), std::nullopt,
         C::unsupportedValue},
        {versionDetail("1.2.3", "published", "invalid", R"("D0","D9")"), std::nullopt,
         C::quarantined},
        {versionDetail("1.2.3", "quarantined"), std::nullopt, C::quarantined},
        {versionDetail("1.2.3", "deprecated", "unverified"), std::nullopt, C::evidenceNotVerified},
    };
    for (const auto& c : cases) {
        const auto result = W::decode<PluginVersionDetail>(c.json);
        EXPECT_EQ(result.catalogError(), c.error) << c.json.substr(0, 80);
        // A refused row has no value, so the cause may be read only after this check.
        if (result.ok()) {
            EXPECT_EQ(result.value()->blockingCause(), c.cause) << c.json.substr(0, 80);
        }
    }
    // Same plugin and version with different lifecycles: the two compare equal, which is why the
    // lifecycle is compared on its own after the round trip.
    const auto a = W::decode<PluginVersionDetail>(versionDetail("1.2.3"));
    const auto b = W::decode<PluginVersionDetail>(versionDetail("1.2.3", "revoked"));
    EXPECT_EQ(*a.value(), *b.value());
    const auto again = W::decode<PluginVersionDetail>(encodeCatalogJson(*b.value()));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value()->lifecycle, ExtensionVersionLifecycleWord::revoked);
    EXPECT_EQ(again.value()->declaredDataClasses, b.value()->declaredDataClasses);
}

// Skill rows rank their causes differently from package rows, where an unknown kind beats a draft
// lifecycle.
TEST(ExtensionCatalogRecords, SkillRowsCheckSummaryBeforeCategoryAndLifecycleFirst) {
    const std::string base =
        R"("skill_id":"notes","display_name":"Notes","execution_mode":"MODE","lifecycle":"LIFE","source":"system","provenance":)" +
        kProvenance;
    // Each call works on its own copy of the base text. The placeholders are four capitals, which
    // the lower-case key execution_mode cannot match.
    auto row = [&](const std::string& summary, const std::string& category,
                   const std::string& mode = "prompt_only", const std::string& life = "active") {
        std::string fields = base;
        fields.replace(fields.find("MODE"), 4, mode);
        fields.replace(fields.find("LIFE"), 4, life);
        return "{" + fields + R"(,"summary":")" + summary + R"(","category":")" + category + "\"}";
    };
    // Both fields are bad here, a blank summary and a category of 600 letters, and the summary's
    // error wins. With a good summary the category's length is reported.
    EXPECT_EQ(errorOf<SkillDefinitionSummary>(row(" ", std::string(600, 'c'))), E::missingField);
    EXPECT_EQ(errorOf<SkillDefinitionSummary>(row("ok", std::string(600, 'c'))), E::invalidLength);
    // The mode "turbo" is unknown and the row is a draft; the draft is the reported cause.
    const auto draft = W::decode<SkillDefinitionSummary>(row("ok", "Writing", "turbo", "draft"));
    ASSERT_TRUE(draft.ok());
    EXPECT_EQ(draft.value()->blockingCause(), ExtensionBlockingCause::notPublished);

    // Once the lifecycle is published, the same unknown mode becomes the cause. The empty effect
    // and data class lists are accepted.
    const std::string skillVersion =
        R"({"skill_id":"notes","version":"1.0.0","lifecycle":"published","execution_mode":"turbo","evidence":)" +
        kEvidence +
        R"(,"declared_effects":[],"declared_egress":"none","declared_data_classes":[],"provenance":)" +
        kProvenance + "}";
    const auto detail = W::decode<SkillVersionDetail>(skillVersion);
    ASSERT_TRUE(detail.ok());
    EXPECT_EQ(detail.value()->blockingCause(), ExtensionBlockingCause::unsupportedValue);
    // A record holding an unsupported word must still encode to text that decodes again.
    EXPECT_TRUE(W::decode<SkillVersionDetail>(encodeCatalogJson(*detail.value())).ok());
}

// For these records the workspace is required, whereas a package row is refused for carrying one.
TEST(ExtensionCatalogRecords, TenantBoundRecordsNeedTheirWorkspace) {
    const std::string ws = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // The head is either empty or a complete field with its trailing comma, so the workspace can
    // be left out without breaking the JSON.
    auto installation = [&](const std::string& head, const std::string& version,
                            const std::string& scope = "workspace_plugin",
                            const std::string& kind = "plugin") {
        return "{" + head + R"("kind":")" + kind + R"(","id":"writer","version":")" + version +
               R"(","scope":")" + scope + R"(","lifecycle":"published","provenance":)" +
               kProvenance + "}";
    };
    const std::string head = R"("workspace_id":")" + ws + "\",";
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation("", "1.0.0")), E::missingField);
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation(head, "latest")),
              E::floatingVersion);
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation(head, "1.2")), E::invalidVersion);
    // A wildcard in the last place makes this floating; the plain "1.2" above is merely invalid.
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation(head, "1.2.x")), E::floatingVersion);
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation(head, "1.0.0", "system", "Plugin")),
              E::invalidType);
    // Both the version and the kind are wrong, and the version is reported. The case before it has
    // a good version, so there the capitalized kind shows up as invalidType.
    EXPECT_EQ(errorOf<ExtensionInstallationState>(installation(head, "1.0", "system", "Plugin")),
              E::invalidVersion);
    // A workspace that is present but is not a UUID fails without a catalog error, unlike an
    // absent one, which is missingField.
    EXPECT_EQ(
        errorOf<ExtensionInstallationState>(installation(R"("workspace_id":"nope",)", "1.0.0")),
        std::nullopt);

    const auto ok = W::decode<ExtensionInstallationState>(installation(head, "1.0.0"));
    ASSERT_TRUE(ok.ok()) << ok.failure()->detail;
    EXPECT_EQ(ok.value()->blockingCause(), std::nullopt);
    // The input UUID is in capitals and the encoded text must hold it in lower case.
    const auto text = encodeCatalogJson(*ok.value());
    EXPECT_NE(text.find("6f9619ff-8b86-d011-b42d-00c04fc964ff"), std::string::npos);
    EXPECT_EQ(*W::decode<ExtensionInstallationState>(text).value(), *ok.value());
    // A skill's scope on a plugin decodes, and the mismatch appears as a blocking cause.
    EXPECT_EQ(W::decode<ExtensionInstallationState>(installation(head, "1.0.0", "workspace_skill"))
                  .value()
                  ->blockingCause(),
              ExtensionBlockingCause::unsupportedScope);

    const std::string assignment = R"({"workspace_id":")" + ws + R"(","agent_installation_id":")" +
                                   ws + R"(","skill_id":"notes","version":"2.0.0","provenance":)" +
                                   kProvenance + "}";
    const auto record = W::decode<ExtensionAssignmentRecord>(assignment);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*W::decode<ExtensionAssignmentRecord>(encodeCatalogJson(*record.value())).value(),
              *record.value());
}

// Equality and hash must agree on what counts as the same identifier. If one of them worked on raw
// bytes, equal records could land in different buckets of an unordered set.
TEST(ExtensionCatalogRecords, IdentifiersCompareByCanonicalEquivalence) {
    // A precomposed "é" and "e" with a combining acute accent: one identifier.
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    const std::string ws = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // The record is returned by value, since the decode result it is read from is a temporary that
    // ends with the statement.
    auto package = [](const std::string& id) {
        return *W::decode<PluginPackageSummary>(
                    R"({"plugin_id":")" + id +
                    R"(","display_name":"W","summary":"S","package_kind":"declarative_manifest","lifecycle":"active","source":"system","provenance":)" +
                    kProvenance + "}")
                    .value();
    };
    auto installation = [&](const std::string& id) {
        return *W::decode<ExtensionInstallationState>(
                    R"({"workspace_id":")" + ws + R"(","kind":"plugin","id":")" + id +
                    R"(","version":"1.0.0","scope":"workspace_plugin","lifecycle":"published","provenance":)" +
                    kProvenance + "}")
                    .value();
    };
    auto assignment = [&](const std::string& id) {
        return *W::decode<ExtensionAssignmentRecord>(
                    R"({"workspace_id":")" + ws + R"(","agent_installation_id":")" + ws +
                    R"(","skill_id":")" + id + R"(","version":"2.0.0","provenance":)" +
                    kProvenance + "}")
                    .value();
    };
    // Runs the same comparison on three record types; the argument is any callable that builds a
    // record from an identifier.
    auto check = [&](const auto& make) {
        const auto a = make(composed);
        const auto b = make(decomposed);
        const auto other = make("cafe");
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.hashValue(), b.hashValue());
        EXPECT_NE(a, other);
        EXPECT_NE(a.hashValue(), other.hashValue());
        using T = std::decay_t<decltype(a)>;
        // Three records go in and two remain, because both spellings are one key. The extra
        // parentheses keep the macro from splitting its argument at the commas in the braces.
        EXPECT_EQ((std::unordered_set<T>{a, b, other}.size()), 2u);
    };
    check(package);
    check(installation);
    check(assignment);
}

// These types serve as keys and labels as well as wire data, so equality, hashing and text forms
// are checked together.
TEST(ExtensionCatalogQueries, ScopePagesAndCommands) {
    // A negative page is clamped to 0 on construction, and the decoder below does the same with
    // the page it reads.
    const ExtensionCatalogQueryScope negative(ExtensionsTab::plugins, "x", -3);
    EXPECT_EQ(negative.page(), 0);
    // The label says that a search is active without repeating its text. With an empty search the
    // last part is dropped.
    EXPECT_EQ(negative.telemetryLabel(), "plugins.page0.filtered");
    EXPECT_EQ(ExtensionCatalogQueryScope(ExtensionsTab::skills, "", 2).telemetryLabel(),
              "skills.page2");
    const auto decoded =
        W::decode<ExtensionCatalogQueryScope>(R"({"tab":"skills","search":" a ","page":-3})");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded.value(), ExtensionCatalogQueryScope(ExtensionsTab::skills, " a ", 0));
    EXPECT_EQ(errorOf<ExtensionCatalogQueryScope>(R"({"tab":"Skills","search":"","page":0})"),
              E::invalidType);
    // Each of the three fields tells scopes apart as keys; an equal scope is the same key.
    using Scope = ExtensionCatalogQueryScope;
    // Five entries with one equal pair leave four keys. The search text counts with its spaces, so
    // " a " and "a" are two scopes.
    const std::unordered_set<Scope> scopes{Scope(ExtensionsTab::skills, " a ", 0), *decoded.value(),
                                           Scope(ExtensionsTab::plugins, " a ", 0),
                                           Scope(ExtensionsTab::skills, "a", 0),
                                           Scope(ExtensionsTab::skills, " a ", 1)};
    EXPECT_EQ(scopes.size(), 4u);
    // Distinct hashes are more than a set needs to work; they show that every one of the three
    // fields feeds the hash.
    std::set<std::size_t> scopeHashes;
    for (const auto& scope : scopes)
        scopeHashes.insert(std::hash<Scope>{}(scope));
    EXPECT_EQ(scopeHashes.size(), 4u);

    // The same row stands in the page twice, and the page must survive the round trip with its
    // scope and provenance.
    const auto row = W::decode<PluginPackageSummary>(packageRow(goodPackageFields()));
    ExtensionCatalogPage<PluginPackageSummary> page{
        negative, {*row.value(), *row.value()}, row.value()->provenance};
    const auto again =
        W::decode<ExtensionCatalogPage<PluginPackageSummary>>(encodeCatalogJson(page));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again.value(), page);

    // Names are the snake case words of the wire. They match whole and with exact case:
    // "Cancelled" and the fragment "roll" give nothing.
    EXPECT_EQ(enumFromName<ExtensionDiscardReason>("stale_tenant_fence"),
              ExtensionDiscardReason::staleTenantFence);
    EXPECT_EQ(enumFromName<ExtensionDiscardReason>("Cancelled"), std::nullopt);
    EXPECT_EQ(enumFromName<ExtensionCommandKind>("rollback"), ExtensionCommandKind::rollback);
    EXPECT_EQ(enumFromName<ExtensionCommandKind>("roll"), std::nullopt);

    const auto id = ExtensionClientMutationID::fresh();
    const auto wire = id.wireForm();
    EXPECT_EQ(wire.size(), 36u);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), '-'), 4);
    // Parsing the text and writing it again in lower case must change nothing, so the wire form is
    // already canonical.
    EXPECT_EQ(wire, Uuid::parse(wire)->lowercaseString());
    const auto subject =
        ExtensionSelection::plugin(*PluginID::parse("writer"), *SemanticVersion::parse("1.0.0"));
    const ExtensionCommand one{ExtensionCommandKind::install, subject, id, 4};
    ExtensionCommand two = one;
    two.clientMutationID = ExtensionClientMutationID::fresh();
    // Kind, subject and revision agree, so the mutation ID alone makes these two separate
    // commands.
    EXPECT_NE(one, two);
    // As a key of an unordered set: equal IDs are one key, distinct IDs two.
    const std::unordered_set<ExtensionClientMutationID> pending{
        id, ExtensionClientMutationID{id.rawValue}, two.clientMutationID};
    EXPECT_EQ(pending.size(), 2u);
    // An ID rebuilt from its wire text finds the original key, which lets an answer be matched to
    // a pending command.
    EXPECT_TRUE(pending.contains(ExtensionClientMutationID{*Uuid::parse(wire)}));
    EXPECT_EQ(std::hash<ExtensionClientMutationID>{}(id),
              std::hash<ExtensionClientMutationID>{}(ExtensionClientMutationID{id.rawValue}));
    EXPECT_NE(std::hash<ExtensionClientMutationID>{}(id),
              std::hash<ExtensionClientMutationID>{}(two.clientMutationID));

    // An outcome is either published or discarded, and the accessor for the other side comes back
    // empty.
    const auto published = ExtensionReadOutcome<int>::published(
        FeatureState<int>::ready(1, Freshness::live(Timestamp{}, 1)));
    EXPECT_TRUE(published.publishedState());
    EXPECT_EQ(published.discardReason(), std::nullopt);
    EXPECT_EQ(
        ExtensionReadOutcome<int>::discarded(ExtensionDiscardReason::cancelled).discardReason(),
        ExtensionDiscardReason::cancelled);
}

}  // namespace
}  // namespace velnor
