#include "core/services/connectors/capability_brand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/services/connectors/capability_brand_manifest.h"
#include "core/services/connectors/capability_brand_mark_asset.h"
#include "core/services/connectors/capability_brand_mark_resolver.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

using Reason = CapabilityBrandFallbackReason;
using Ref = CapabilityBrandReference;
using K = CapabilityBrandKind;

const std::string kDigest(64, 'a');

Json recordJson(std::string stableID, std::string kind = "connector") {
    return Json::parse(R"({
        "subjectID": {"kind": ")" +
                       kind + R"(", "stableID": ")" + stableID + R"("},
        "accessibilityLabel": "  Google Drive  ",
        "variants": {"universal": {"key": {"resourceName": "google-drive", "format": "png"},
                                   "sha256": ")" +
                       kDigest + R"("}},
        "provenance": {"manifestEntryID": "m-1", "sourceReference": "press kit",
                       "licenseReference": "brand terms", "trademarkReference": "  ",
                       "approvalReceiptReference": "r-1"},
        "extra": true})");
}

std::string manifest(const Json& records) {
    return Json{{"schemaVersion", 1}, {"records", records}}.dump();
}

CapabilityBrandAssetRecord record(std::string stableID, std::string kind = "connector") {
    std::vector<std::string> path;
    return decodeBrandAssetRecord(recordJson(std::move(stableID), std::move(kind)), path);
}

TEST(CapabilityBrand, OpaqueValuesAndBasenames) {
    EXPECT_EQ(normalizedOpaqueValue("slack", true), "slack");
    EXPECT_EQ(normalizedOpaqueValue(" slack", true), std::nullopt);
    EXPECT_EQ(normalizedOpaqueValue(" Slack \n", false), "Slack");
    EXPECT_EQ(normalizedOpaqueValue("\u3000", false), std::nullopt);
    EXPECT_EQ(normalizedOpaqueValue("a\u200db", false), std::nullopt);  // format character
    EXPECT_EQ(normalizedOpaqueValue("a\tb", false), std::nullopt);
    EXPECT_TRUE(normalizedOpaqueValue(std::string(100'000, 'x'), false));

    const auto identity = CapabilityBrandIdentity(
        *CapabilityBrandSubjectID::make(K::connector, "slack"), std::string_view("   "));
    EXPECT_EQ(identity.displayNameSnapshot(), std::nullopt);

    for (const char* good : {"a", "123", "google-drive"})
        EXPECT_TRUE(CapabilityBrandAssetKey::make(good, CapabilityBrandAssetFormat::png)) << good;
    for (const char* bad : {"", "-a", "a-", "Drive", "a.png", "a/b", "a_b", "a b"})
        EXPECT_FALSE(CapabilityBrandAssetKey::make(bad, CapabilityBrandAssetFormat::png)) << bad;
    const auto key = *CapabilityBrandAssetKey::make("a", CapabilityBrandAssetFormat::pdf);
    EXPECT_TRUE(CapabilityBrandAssetVariant::make(key, kDigest));
    EXPECT_FALSE(CapabilityBrandAssetVariant::make(key, std::string(64, 'A')));
    EXPECT_FALSE(CapabilityBrandAssetVariant::make(key, std::string(63, 'a')));
}

TEST(CapabilityBrand, VariantsForAnAppearance) {
    const auto key = *CapabilityBrandAssetKey::make("a", CapabilityBrandAssetFormat::png);
    const auto image = *CapabilityBrandAssetVariant::make(key, kDigest);
    using A = CapabilityBrandAppearance;
    const auto darkOnly = *CapabilityBrandAssetVariants::make(std::nullopt, std::nullopt, image);
    EXPECT_FALSE(darkOnly.asset(A::light));
    EXPECT_TRUE(darkOnly.asset(A::dark));
    const auto lightAndUniversal = *CapabilityBrandAssetVariants::make(image, image, std::nullopt);
    EXPECT_EQ(&*lightAndUniversal.asset(A::dark), &*lightAndUniversal.universal());
    EXPECT_EQ(&*lightAndUniversal.asset(A::light), &*lightAndUniversal.light());
    EXPECT_FALSE(CapabilityBrandAssetVariants::make(std::nullopt, std::nullopt, std::nullopt));
}

TEST(CapabilityBrandManifest, DecodesStrictlyWithPathsInItsErrors) {
    const auto decoded = CapabilityBrandManifest::decode(manifest(Json::array({recordJson("a")})));
    ASSERT_EQ(decoded.records.size(), 1u);
    EXPECT_EQ(decoded.records[0].accessibilityLabel(), "Google Drive");
    EXPECT_EQ(decoded.records[0].provenance().trademarkReference(), std::nullopt);
    EXPECT_EQ(
        CapabilityBrandManifest::decode(R"({"_comment":{"any":1},"schemaVersion":1,"records":[]})")
            .records.size(),
        0u);

    using E = CapabilityBrandManifestError;
    const auto errorOf = [](const std::string& bytes) -> E::Case {
        try {
            CapabilityBrandManifest::decode(bytes);
        } catch (const E& e) {
            return e.error();
        }
        ADD_FAILURE() << "decoded: " << bytes;
        return E::MalformedJSON{};
    };
    Json upper = recordJson("a");
    upper["variants"]["universal"]["sha256"] = std::string(64, 'A');
    Json web = recordJson("a");
    web["provenance"]["sourceReference"] = "https://brand.example";
    web["accessibilityLabel"] = "see https://x";
    Json blankLicense = recordJson("a");
    blankLicense["provenance"]["licenseReference"] = " ";
    Json noAssets = recordJson("a");
    noAssets["variants"] = {{"universal", nullptr}, {"light", nullptr}, {"dark", nullptr}};

    const struct {
        const char* what;
        std::string bytes;
        E::Case expected;
    } cases[] = {
        {"not JSON", "{", E::MalformedJSON{"dataCorrupted:root"}},
        {"array", "[]", E::MalformedJSON{"typeMismatch:root"}},
        {"no records", R"({"schemaVersion":1})", E::MalformedJSON{"missingKey:records"}},
        {"string version", R"({"schemaVersion":"1","records":[]})",
         E::MalformedJSON{"typeMismatch:schemaVersion"}},
        {"foreign key first", R"({"comment":1,"schemaVersion":2,"records":[]})",
         E::UnknownTopLevelKey{"comment"}},
        {"capital records", R"({"schemaVersion":1,"Records":[]})",
         E::UnknownTopLevelKey{"Records"}},
        {"version 2", R"({"schemaVersion":2,"records":[]})", E::UnsupportedSchemaVersion{2}},
        {"upper digest", manifest(Json::array({recordJson("a"), recordJson("b"), upper})),
         E::MalformedRecord{2, "dataCorrupted:records.2.variants.universal.sha256"}},
        {"no assets", manifest(Json::array({noAssets})),
         E::MalformedRecord{0, "dataCorrupted:records.0.variants.universal"}},
        {"blank licence", manifest(Json::array({blankLicense})),
         E::MalformedRecord{0, "dataCorrupted:records.0.provenance.manifestEntryID"}},
        {"url", manifest(Json::array({web})), E::URLShapedValue{0, "accessibilityLabel"}},
        {"twice", manifest(Json::array({recordJson("a"), recordJson("a")})),
         E::DuplicateSubjectID{K::connector, "a"}},
        {"capital kind", manifest(Json::array({recordJson("a", "Connector")})),
         E::MalformedRecord{0, "dataCorrupted:records.0.subjectID.kind"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.bytes), c.expected) << c.what;
    EXPECT_NO_THROW(CapabilityBrandManifest::decode(
        manifest(Json::array({recordJson("a"), recordJson("a", "skill")}))));
}

TEST(CapabilityBrandMarkResolver, ResolvesOnlyUnambiguousApprovedSubjects) {
    const auto subject = *CapabilityBrandSubjectID::make(K::connector, "a");
    const CapabilityBrandIdentity identity(subject, std::string_view("Drive"));

    const auto production =
        CapabilityBrandMarkResolver::production().resolve({Ref::Canonical{identity}});
    EXPECT_EQ(production.content, (decltype(production.content){Reason::missingManifestEntry}));
    EXPECT_EQ(production.identity, identity);
    EXPECT_EQ(CapabilityBrandMarkResolver::production().admittedRecordCount(), 0u);

    const CapabilityBrandMarkResolver one({record("a")});
    EXPECT_EQ(std::get<CapabilityBrandAssetRecord>(one.resolve({Ref::Canonical{identity}}).content),
              record("a"));
    EXPECT_TRUE(std::holds_alternative<CapabilityBrandAssetRecord>(
        one.resolve({Ref::MappedAlias{"google_drive", identity}}).content));
    const auto skillSubject = *CapabilityBrandSubjectID::make(K::skill, "a");
    EXPECT_EQ(
        one.resolve({Ref::Canonical{CapabilityBrandIdentity(skillSubject, std::nullopt)}}).content,
        (decltype(production.content){Reason::missingManifestEntry}));
    const auto blankAlias = one.resolve({Ref::MappedAlias{"drive ", identity}});
    EXPECT_EQ(blankAlias.identity, std::nullopt);
    EXPECT_EQ(blankAlias.kind, K::connector);
    EXPECT_EQ(blankAlias.content, (decltype(production.content){Reason::unresolvedAlias}));
    EXPECT_EQ(one.resolve({Ref::Proxy{K::connector, "a"}}).content,
              (decltype(production.content){Reason::proxyIdentity}));
    const auto unknown = one.resolve({Ref::Unknown{std::nullopt}});
    EXPECT_EQ(unknown.kind, std::nullopt);
    EXPECT_EQ(unknown.content, (decltype(production.content){Reason::unknownIdentity}));

    const CapabilityBrandMarkResolver ambiguous({record("a"), record("a"), record("b")});
    EXPECT_EQ(ambiguous.admittedRecordCount(), 1u);
    EXPECT_EQ(ambiguous.resolve({Ref::Canonical{identity}}).content,
              (decltype(production.content){Reason::ambiguousManifestEntry}));
    EXPECT_EQ(
        CapabilityBrandMarkResolver({record("a"), record("a"), record("a")}).admittedRecordCount(),
        0u);

    const CapabilityBrandIdentity renamed(subject, std::string_view("Google Drive"));
    EXPECT_NE(one.resolve({Ref::Canonical{identity}}), one.resolve({Ref::Canonical{renamed}}));
}

// Every field of an asset record, by name, so a test can change one at a time.
struct RecordFields {
    K kind = K::connector;
    std::string stableID = "drive";
    std::string label = "Google Drive";
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> universal =
        std::pair{std::string("drive"), CapabilityBrandAssetFormat::png};
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> light;
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> dark;
    std::string sha256 = kDigest;
    std::string manifestEntryID = "m-1";
    std::string sourceReference = "press kit";
    std::string licenseReference = "terms";
    std::optional<std::string> trademarkReference;
    std::string approvalReceiptReference = "r-1";

    CapabilityBrandAssetRecord make() const {
        const auto variant = [&](const auto& named) -> std::optional<CapabilityBrandAssetVariant> {
            if (!named)
                return std::nullopt;
            return *CapabilityBrandAssetVariant::make(
                *CapabilityBrandAssetKey::make(named->first, named->second), sha256);
        };
        return *CapabilityBrandAssetRecord::make(
            *CapabilityBrandSubjectID::make(kind, stableID), label,
            *CapabilityBrandAssetVariants::make(variant(universal), variant(light), variant(dark)),
            *CapabilityBrandAssetProvenance::make(
                manifestEntryID, sourceReference, licenseReference,
                trademarkReference ? std::optional<std::string_view>(*trademarkReference)
                                   : std::nullopt,
                approvalReceiptReference));
    }
};

TEST(CapabilityBrandMark, MarksAndTheirRecordsHashEveryField) {
    const auto recordWithout = [](auto edit) {
        RecordFields fields;
        edit(fields);
        return fields.make();
    };
    const auto image = std::pair{std::string("drive"), CapabilityBrandAssetFormat::png};
    const auto record = RecordFields{}.make();
    testing::expectEveryFieldHashed<CapabilityBrandAssetRecord>(
        record,
        {{"subject kind", recordWithout([](auto& f) { f.kind = K::skill; })},
         {"subject stable ID", recordWithout([](auto& f) { f.stableID = "drive-2"; })},
         {"accessible name", recordWithout([](auto& f) { f.label = "Drive"; })},
         {"universal image", recordWithout([&](auto& f) {
              f.universal.reset();
              f.light = image;
          })},
         {"light image", recordWithout([&](auto& f) { f.light = image; })},
         {"dark image", recordWithout([&](auto& f) { f.dark = image; })},
         {"resource name", recordWithout([](auto& f) { f.universal->first = "google-drive"; })},
         {"format",
          recordWithout([](auto& f) { f.universal->second = CapabilityBrandAssetFormat::pdf; })},
         {"digest", recordWithout([](auto& f) { f.sha256 = std::string(64, 'b'); })},
         {"manifest entry", recordWithout([](auto& f) { f.manifestEntryID = "m-2"; })},
         {"source", recordWithout([](auto& f) { f.sourceReference = "site"; })},
         {"licence", recordWithout([](auto& f) { f.licenseReference = "licence"; })},
         {"trademark", recordWithout([](auto& f) { f.trademarkReference = "tm"; })},
         {"approval receipt", recordWithout([](auto& f) { f.approvalReceiptReference = "r-2"; })}});

    const CapabilityBrandIdentity identity(*CapabilityBrandSubjectID::make(K::connector, "drive"),
                                           std::string_view("Drive"));
    const CapabilityBrandMark approved{identity, K::connector, record};
    testing::expectEveryFieldHashed<CapabilityBrandMark>(
        approved,
        {{"identity",
          {CapabilityBrandIdentity(identity.subjectID(), std::string_view("Google Drive")),
           K::connector, record}},
         {"no identity", {std::nullopt, K::connector, record}},
         {"kind", {identity, K::skill, record}},
         {"no kind", {identity, std::nullopt, record}},
         {"record", {identity, K::connector, recordWithout([](auto& f) { f.label = "Drive"; })}},
         {"neutral", {identity, K::connector, Reason::missingManifestEntry}}});
    const CapabilityBrandMark neutral{std::nullopt, std::nullopt, Reason::unknownIdentity};
    testing::expectEveryFieldHashed<CapabilityBrandMark>(
        neutral, {{"reason", {std::nullopt, std::nullopt, Reason::unresolvedAlias}},
                  {"kind", {std::nullopt, K::plugin, Reason::unknownIdentity}}});
}

TEST(CapabilityBrandFallbackReason, IsWrittenAndReadAsItsRawValue) {
    const std::pair<Reason, const char*> reasons[] = {
        {Reason::unknownIdentity, "unknownIdentity"},
        {Reason::unresolvedAlias, "unresolvedAlias"},
        {Reason::proxyIdentity, "proxyIdentity"},
        {Reason::missingManifestEntry, "missingManifestEntry"},
        {Reason::ambiguousManifestEntry, "ambiguousManifestEntry"},
    };
    for (const auto& [reason, raw] : reasons) {
        EXPECT_EQ(encodeBrand(reason), Json(raw));
        EXPECT_EQ(decodeBrandFallbackReason(Json(raw), {"reason"}), reason);
    }
    const auto failure = [](const Json& j) -> std::optional<BrandDecodingError> {
        try {
            decodeBrandFallbackReason(j, {"marks", "0", "reason"});
        } catch (const BrandDecodingError& e) {
            return e;
        }
        return std::nullopt;
    };
    for (const char* unknown : {"UnknownIdentity", "unknown", ""}) {
        const auto error = failure(Json(unknown));
        ASSERT_TRUE(error) << unknown;
        EXPECT_EQ(error->kind(), BrandDecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error->path(), (std::vector<std::string>{"marks", "0", "reason"}));
    }
    ASSERT_TRUE(failure(Json(3)));
    EXPECT_EQ(failure(Json(3))->kind(), BrandDecodingError::Kind::typeMismatch);
}

// A record with the given variants, each named "<name>" in its format.
CapabilityBrandAssetRecord recordWith(
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> universal,
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> light,
    std::optional<std::pair<std::string, CapabilityBrandAssetFormat>> dark) {
    const auto variant = [](const auto& named) -> std::optional<CapabilityBrandAssetVariant> {
        if (!named)
            return std::nullopt;
        return CapabilityBrandAssetVariant::make(
            *CapabilityBrandAssetKey::make(named->first, named->second), kDigest);
    };
    return *CapabilityBrandAssetRecord::make(
        *CapabilityBrandSubjectID::make(K::connector, "drive"), "Google Drive",
        *CapabilityBrandAssetVariants::make(variant(universal), variant(light), variant(dark)),
        *CapabilityBrandAssetProvenance::make("m-1", "press kit", "terms", std::nullopt, "r-1"));
}

TEST(CapabilityBrandMarkAssetLoader, FindsTheAppearancesImageAmongTheResources) {
    using F = CapabilityBrandAssetFormat;
    using A = CapabilityBrandAppearance;
    const auto dir =
        std::filesystem::temp_directory_path() / ("velnor-brand-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto* name : {"drive.png", "drive-dark.png", "sheet.pdf.png"})
        std::ofstream(dir / name) << "png";
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    const VelnorResourceResolver resources(dir);
    const auto markOf = [](CapabilityBrandAssetRecord r) {
        return CapabilityBrandMark{std::nullopt, K::connector, std::move(r)};
    };
    const auto file = [&](const CapabilityBrandMark& mark, A appearance) {
        const auto found = CapabilityBrandMarkAssetLoader::locate(mark, appearance, resources);
        return found ? found->file.filename().string() : std::string("-");
    };

    const auto both =
        markOf(recordWith({{"drive", F::png}}, std::nullopt, {{"drive-dark", F::png}}));
    EXPECT_EQ(file(both, A::light), "drive.png") << "no light variant: the universal one";
    EXPECT_EQ(file(both, A::dark), "drive-dark.png");
    const auto lightOnly = markOf(recordWith(std::nullopt, {{"drive", F::png}}, std::nullopt));
    EXPECT_EQ(file(lightOnly, A::dark), "-") << "never the other appearance's image";
    EXPECT_EQ(file(markOf(recordWith({{"sheet", F::pdf}}, std::nullopt, std::nullopt)), A::light),
              "sheet.pdf.png");
    EXPECT_EQ(file(markOf(recordWith({{"missing", F::png}}, std::nullopt, std::nullopt)), A::light),
              "-");
    EXPECT_EQ(file(markOf(recordWith({{"pipe", F::png}}, std::nullopt, std::nullopt)), A::light),
              "-")
        << "a FIFO would hang the decoder";
    EXPECT_EQ(file({std::nullopt, K::connector, Reason::missingManifestEntry}, A::light), "-");
    EXPECT_FALSE(CapabilityBrandMarkAssetLoader::locate(both, A::light,
                                                        VelnorResourceResolver(std::nullopt)));
    std::filesystem::remove_all(dir);
}

// A PDF mark goes through the build's rendering step (the fixture beside these tests) and the
// loader finds the PNG it made among the rendered resources: a real image, 256 pixels square.
TEST(CapabilityBrandMarkAssetLoader, FindsThePngTheBuildRenderedFromAPdf) {
    const auto rendered =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "rendered-marks";
    const auto resources =
        std::filesystem::temp_directory_path() / ("velnor-marks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(resources);
    const CapabilityBrandMark mark{std::nullopt, K::connector,
                                   recordWith({{"fixture-mark", CapabilityBrandAssetFormat::pdf}},
                                              std::nullopt, std::nullopt)};

    const auto found = CapabilityBrandMarkAssetLoader::locate(
        mark, CapabilityBrandAppearance::dark, VelnorResourceResolver(resources, rendered));
    ASSERT_TRUE(found) << rendered;
    EXPECT_EQ(found->file, rendered / "fixture-mark.pdf.png");
    std::ifstream in(found->file, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    ASSERT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto dimension = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(head[at + i]);
        return value;
    };
    EXPECT_EQ(dimension(16), 256u);
    EXPECT_EQ(dimension(20), 256u);
    // Without the rendered folder the PDF alone is no image the view can draw.
    EXPECT_FALSE(CapabilityBrandMarkAssetLoader::locate(mark, CapabilityBrandAppearance::dark,
                                                        VelnorResourceResolver(resources)));
    std::filesystem::remove_all(resources);
}

TEST(CapabilityBrandMarkAccessibilityCopy, SaysWhoseMarkAndWhetherItIsShown) {
    const auto identity = [](std::optional<std::string_view> name) {
        return CapabilityBrandIdentity(*CapabilityBrandSubjectID::make(K::plugin, "p"), name);
    };
    const auto approved = CapabilityBrandMark{std::nullopt, K::skill, record("a", "skill")};
    struct Case {
        CapabilityBrandMark mark;
        bool renders;
        std::string label;
    };
    const std::vector<Case> cases{
        {{identity("Drive"), K::connector, Reason::missingManifestEntry},
         false,
         "Drive, connector mark unavailable"},
        {{identity(std::nullopt), K::connector, Reason::proxyIdentity},
         false,
         "Connector mark unavailable"},
        {{identity("Notes"), K::plugin, Reason::unknownIdentity},
         false,
         "Notes, plugin mark unavailable"},
        {{std::nullopt, std::nullopt, Reason::unknownIdentity},
         false,
         "Capability mark unavailable"},
        {{std::nullopt, K::skill, Reason::unresolvedAlias}, false, "Skill mark unavailable"},
        {approved, true, "Google Drive, skill brand mark"},
        {approved, false, "Google Drive, skill mark unavailable"},
        {{std::nullopt, std::nullopt, record("a")}, true, "Google Drive, capability brand mark"},
    };
    for (const auto& c : cases) {
        const auto label =
            CapabilityBrandMarkAccessibilityCopy::resolve(c.mark, c.renders, "fr_FR").label;
        EXPECT_EQ(label.english(), c.label);
        EXPECT_EQ(label.context, "CapabilityBrandMark") << c.label;
        EXPECT_EQ(label.locale, "fr_FR") << c.label;
        // The name goes in as the argument, never into the text looked up.
        EXPECT_EQ(label.source.find("Drive"), std::string::npos) << c.label;
    }

    // Only an admitted connector's, plugin's or skill's brand mark carries a note for translators.
    const auto comment = [&](std::optional<K> kind, bool renders) {
        return CapabilityBrandMarkAccessibilityCopy::resolve(
                   {identity("Drive"), kind, Reason::missingManifestEntry}, renders, "en")
            .label.comment;
    };
    const auto admitted = [&](std::optional<K> kind) {
        return CapabilityBrandMarkAccessibilityCopy::resolve(
                   {std::nullopt, kind, record("a", "skill")}, true, "en")
            .label.comment;
    };
    EXPECT_EQ(admitted(K::connector), "Accessible label for an admitted connector brand mark.");
    EXPECT_EQ(admitted(K::plugin), "Accessible label for an admitted plugin brand mark.");
    EXPECT_EQ(admitted(K::skill), "Accessible label for an admitted skill brand mark.");
    EXPECT_EQ(admitted(std::nullopt), "");
    EXPECT_EQ(comment(K::connector, false), "");
    EXPECT_EQ(comment(std::nullopt, false), "");
}

}  // namespace
}  // namespace velnor
