#include <gtest/gtest.h>

#include "core/agents/agent_installation.h"
#include "core/agents/first_party_agent_catalog.h"
#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

TEST(AgentInstallationIdentifiers, FollowTheirShapeRules) {
    EXPECT_TRUE(CatalogAgentKey::make("a." + std::string(126, 'b')));
    EXPECT_FALSE(CatalogAgentKey::make("a." + std::string(127, 'b')));
    for (const char* good : {"a.bc", "velnor.first_party.qa"})
        EXPECT_TRUE(CatalogAgentKey::make(good)) << good;
    for (const char* bad : {"a.b", "ab", ".ab", "ab.", "a..bc", "Ab.cd", "ab.1c", "ab-cd.ef"})
        EXPECT_FALSE(CatalogAgentKey::make(bad)) << bad;

    EXPECT_TRUE(AgentHandle::make("a" + std::string(31, 'b')));
    EXPECT_FALSE(AgentHandle::make("a" + std::string(32, 'b')));
    for (const char* good : {"qa", "risk-2", "ab-1c", "admin-2", "admins"})
        EXPECT_TRUE(AgentHandle::make(good)) << good;
    for (const char* bad : {"a", "2fa", "-ab", "ab-", "a--b", "Ab", "a_b", "admin", "Admin"})
        EXPECT_FALSE(AgentHandle::make(bad)) << bad;
    EXPECT_EQ(AgentHandle::make("risk-team-2")->fold(), "riskteam2");

    for (const char* good :
         {"1.0.0", "2.10.3-beta.1+build.7", "1.0.0-0a", "1.0.0-alpha.0a", "1.0.0+build.01"})
        EXPECT_TRUE(AgentManifestVersion::make(good)) << good;
    for (const char* bad : {"1.0", "01.0.0", "1.0.0-01", "1.0.0-", "1.0.0+", " 1.0.0",
                            "1.0.0-alpha.01", "1.0.0+a+b", "1.0.0-é"})
        EXPECT_FALSE(AgentManifestVersion::make(bad)) << bad;
}

TEST(AgentInstallationLifecycle, TransitionsFollowTheTable) {
    using L = AgentInstallationLifecycle;
    EXPECT_TRUE(canTransition(L::provisioning, L::removed));
    EXPECT_TRUE(canTransition(L::suspended, L::active));
    EXPECT_FALSE(canTransition(L::active, L::active));
    EXPECT_FALSE(canTransition(L::revoked, L::active));
    EXPECT_TRUE(allowedNextStates(L::removed).empty());
}

Json validRow() {
    return Json{{"installation_id", "6A2F7C1E-8B4D-4E5F-9A0B-1C2D3E4F5A6B"},
                {"workspace_id", "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b"},
                {"agent_key", "velnor.first_party.qa"},
                {"manifest_version", "1.0.0"},
                {"lifecycle", "active"},
                {"handle", "risk-team"},
                {"handle_fold", "riskteam"},
                {"accessible_label", "Name unavailable"},
                {"configuration_revision", 1},
                {"review_state", "not_required"},
                {"created_at", "2025-03-01T10:00:00Z"},
                {"updated_at", "2025-03-02T10:00:00.250+01:00"}};
}

std::string failure(const Json& row) {
    try {
        decodeAgentInstallationRecord(row);
    } catch (const DecodingError& e) {
        return e.detail();
    }
    return "decoded";
}

TEST(AgentInstallationRecord, DecodesAValidRowAndDescribesItWithoutContent) {
    auto row = validRow();
    row["display_name_snapshot"] = "Ops Desk";
    row["accessible_label"] = "Ops Desk";
    row["snapshot_taken_at"] = "2025-03-02T09:00:00Z";
    row["reviewed_at"] = nullptr;
    const auto record = decodeAgentInstallationRecord(row);
    EXPECT_EQ(record.accessibleLabel(), "Ops Desk");
    EXPECT_EQ(record.lifecycle, AgentInstallationLifecycle::active);
    EXPECT_TRUE(record.isSnapshotStale());
    EXPECT_EQ(record.description(),
              "AgentInstallation(id: 6a2f7c1e-8b4d-4e5f-9a0b-1c2d3e4f5a6b, workspace: "
              "0f8e7d6c-5b4a-4938-8271-605f4e3d2c1b)");
    EXPECT_FALSE(decodeAgentInstallationRecord(validRow()).displayNameSnapshot.isAvailable());
    // Stale only when the snapshot is older than the row: not when taken at the same instant, and
    // not without a snapshot time.
    EXPECT_FALSE(decodeAgentInstallationRecord(validRow()).isSnapshotStale());
    auto sameInstant = validRow();
    sameInstant["snapshot_taken_at"] = "2025-03-02T09:00:00.250Z";  // = updated_at
    EXPECT_FALSE(decodeAgentInstallationRecord(sameInstant).isSnapshotStale());
    sameInstant["snapshot_taken_at"] = "2025-03-02T09:00:00.249Z";
    EXPECT_TRUE(decodeAgentInstallationRecord(sameInstant).isSnapshotStale());
}

TEST(AgentInstallationRecord, RefusesRowsWithTheContractsDescriptions) {
    struct Case {
        std::function<void(Json&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases{
        {[](Json& j) { j["note"] = "x"; },
         "workspace_agent_installation carries unknown field(s): note."},
        {[](Json& j) {
             j.erase("updated_at");
             j.erase("created_at");
             j["zz"] = 1;
         },
         "workspace_agent_installation carries unknown field(s): zz."},
        {[](Json& j) {
             j.erase("updated_at");
             j.erase("created_at");
         },
         "workspace_agent_installation is missing field(s): created_at, updated_at."},
        {[](Json& j) { j["handle_fold"] = "risk-team"; },
         "handle_fold does not match the fold of handle."},
        {[](Json& j) { j["configuration_revision"] = 0; },
         "configuration_revision must be at least 1."},
        {[](Json& j) {
             j["display_name_snapshot"] = "Ops Desk";
             j["accessible_label"] = "Ops Desk";
         },
         "a presentation snapshot requires snapshot_taken_at provenance."},
        {[](Json& j) { j["avatar_asset_key_snapshot"] = "a/b.png"; },
         "a presentation snapshot requires snapshot_taken_at provenance."},
        {[](Json& j) { j["accessible_label"] = "Ops Desk"; },
         "accessible_label must equal the display snapshot, or the name-unavailable label when no "
         "snapshot exists."},
        {[](Json& j) { j["created_at"] = "2025-03-01"; },
         "created_at is not an ISO-8601 timestamp."},
        {[](Json& j) { j["created_at"] = "2025-03-01T10:00:00+0100"; },
         "created_at is not an ISO-8601 timestamp."},
        {[](Json& j) {
             j["handle"] = "Admin";
             j["handle_fold"] = "admin";
         },
         "handle: Expected a lowercase hyphenated agent handle."},
        // Each failure names its own field, so two UUID fields are told apart.
        {[](Json& j) { j["workspace_id"] = "nope"; },
         "workspace_id: Expected a UUID string for a tenant identifier."},
        {[](Json& j) { j["installation_id"] = "nope"; },
         "installation_id: Expected a UUID string for a tenant identifier."},
        {[](Json& j) { j["agent_key"] = "Velnor.qa"; },
         "agent_key: Expected an opaque dotted catalog agent key."},
        {[](Json& j) { j["manifest_version"] = "1.0"; },
         "manifest_version: Expected an exact Semantic Versioning 2.0.0 value."},
        {[](Json& j) { j["review_audit_event_id"] = "nope"; },
         "review_audit_event_id: malformed UUID"},
        // A value of the wrong JSON type is a type mismatch, not a breach of the field's rule.
        {[](Json& j) { j["agent_key"] = 7; }, "agent_key: expected a string"},
        {[](Json& j) { j["installation_id"] = 7; }, "installation_id: expected a string"},
        {[](Json& j) { j["created_at"] = 1700000000; }, "created_at: expected a string"},
        {[](Json& j) { j["snapshot_taken_at"] = true; }, "snapshot_taken_at: expected a string"},
        {[](Json& j) { j["configuration_ciphertext_ref"] = "  "; },
         "configuration_ciphertext_ref must not be empty when present."},
        {[](Json& j) { j["accessible_label"] = "\u2003\n"; },
         "accessible_label must not be empty."},
    };
    for (const auto& c : cases) {
        auto row = validRow();
        c.edit(row);
        EXPECT_EQ(failure(row), c.expected);
    }
    auto taken = validRow();
    taken["snapshot_taken_at"] = "2025-03-02T09:00:00Z";
    EXPECT_EQ(failure(taken), "decoded");

    // A label that spells the snapshot in another normalisation form is the same label.
    auto decomposed = validRow();
    decomposed["display_name_snapshot"] = "Caf\u00e9 Desk";
    decomposed["accessible_label"] = "Cafe\u0301 Desk";
    decomposed["snapshot_taken_at"] = "2025-03-02T09:00:00Z";
    EXPECT_EQ(failure(decomposed), "decoded");
    decomposed["accessible_label"] = "Cafe Desk";
    EXPECT_EQ(failure(decomposed),
              "accessible_label must equal the display snapshot, or the name-unavailable label "
              "when no snapshot exists.");
}

TEST(AgentInstallationRows, ABadRowIsSkippedAndReportedWhileGoodRowsSurvive) {
    auto bad = validRow();
    bad["configuration_revision"] = 0;
    const Json rows = Json::array({validRow(), bad, "not an object", validRow()});
    const auto decoded = decodeAgentInstallationRows(rows);
    EXPECT_EQ(decoded.records.size(), 2u);
    EXPECT_EQ(decoded.rowCount(), 4u);
    ASSERT_EQ(decoded.rejected.size(), 2u);
    EXPECT_EQ(decoded.rejected[0],
              (AgentInstallationRows::Rejected{1, "configuration_revision must be at least 1."}));
    EXPECT_EQ(decoded.rejected[1].index, 2u);
    EXPECT_THROW(decodeAgentInstallationRows(Json::object()), DecodingError);
}

TEST(CatalogAgentVersionRecord, RequiresALowercaseSha256Digest) {
    Json j{{"agent_key", "velnor.first_party.qa"},
           {"manifest_version", "1.0.0"},
           {"display_name", "QA"},
           {"status", "published"},
           {"published_at", "2025-01-01T00:00:00Z"},
           {"manifest_digest", std::string(64, 'a')}};
    EXPECT_NO_THROW(decodeCatalogAgentVersionRecord(j));
    for (const auto& digest : {std::string(64, 'A'), std::string(63, 'a'), std::string(65, 'a')}) {
        j["manifest_digest"] = digest;
        try {
            decodeCatalogAgentVersionRecord(j);
            ADD_FAILURE() << digest;
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.detail(), "manifest_digest is not a lowercase sha256 hex digest.");
        }
    }
    j["manifest_digest"] = 64;
    try {
        decodeCatalogAgentVersionRecord(j);
        ADD_FAILURE() << "a number read as a digest";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), "manifest_digest: expected a string");
    }
}

TEST(AgentInstallationDocument, DecodesInterleavedRecordsAndRefusesOthers) {
    const Json version{{"agent_key", "velnor.first_party.qa"},
                       {"manifest_version", "1.0.0"},
                       {"display_name", "QA"},
                       {"status", "deprecated"},
                       {"published_at", "2025-01-01T00:00:00Z"},
                       {"manifest_digest", std::string(64, '0')},
                       {"deprecated_at", "2025-02-01T00:00:00.5Z"}};
    Json doc{{"contractVersion", 1},
             {"extra", true},
             {"records",
              {{{"kind", "workspace_agent_installation"}, {"record", validRow()}},
               {{"kind", "catalog_agent_version"}, {"record", version}, {"note", 1}}}}};
    const auto decoded = AgentInstallationDocument::decode(doc);
    EXPECT_EQ(decoded.installations.size(), 1u);
    EXPECT_EQ(decoded.catalogVersions.size(), 1u);

    auto plugin = doc;
    plugin["records"][0]["kind"] = "plugin";
    auto recordless = plugin;
    recordless["records"][0].erase("record");
    auto notAnObject = plugin;
    notAnObject["records"][0]["record"] = 5;
    // The kind is judged before the record, whatever the record holds.
    for (const auto& unknown : {plugin, recordless, notAnObject}) {
        try {
            AgentInstallationDocument::decode(unknown);
            ADD_FAILURE() << unknown.dump();
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.detail(), "Unknown agent-installation record kind: plugin.")
                << unknown.dump();
        }
    }
    auto v2 = doc;
    v2["contractVersion"] = 2;
    v2["records"] = "never read";
    try {
        AgentInstallationDocument::decode(v2);
        ADD_FAILURE();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), "Unsupported agent-installation contract version 2.");
    }
    EXPECT_TRUE(
        AgentInstallationDocument::decode(Json{{"contractVersion", 1}, {"records", Json::array()}})
            .installations.empty());
}

struct Member {
    Uuid id;
    bool isAgent;
};

TEST(AgentInstallationHashing, IdentifiersByRawValueAndRecordsOverEveryField) {
    using testing::expectEveryFieldHashed;
    const auto key = *CatalogAgentKey::make("velnor.first_party.qa");
    const auto handle = *AgentHandle::make("risk-team");
    const auto version = *AgentManifestVersion::make("1.0.0");
    EXPECT_EQ(std::hash<CatalogAgentKey>{}(key), std::hash<std::string>{}(key.rawValue()));
    EXPECT_EQ(std::hash<AgentHandle>{}(handle), std::hash<std::string>{}(handle.rawValue()));
    EXPECT_EQ(std::hash<AgentManifestVersion>{}(version),
              std::hash<std::string>{}(version.rawValue()));

    using Name = AgentInstallationDisplayName;
    // The label of the unavailable case is still another value than a name spelled like it.
    expectEveryFieldHashed<Name>(Name::unavailable(),
                                 {{"case", Name::available("Ops Desk")},
                                  {"name", Name::available(std::string(Name::unavailableLabel))}});
    expectEveryFieldHashed<Name>(Name::available("Ops Desk"),
                                 {{"name", Name::available("Ops desk")}});

    auto row = validRow();
    row["display_name_snapshot"] = "Ops Desk";
    row["accessible_label"] = "Ops Desk";
    row["avatar_asset_key_snapshot"] = "avatars/ops.png";
    row["snapshot_taken_at"] = "2025-03-02T09:00:00Z";
    row["configuration_ciphertext_ref"] = "vault/ops";
    row["reviewed_at"] = "2025-03-02T08:00:00Z";
    row["review_audit_event_id"] = "11111111-2222-4333-8444-555555555555";
    const auto record = decodeAgentInstallationRecord(row);
    const auto later = record.createdAt + std::chrono::seconds(1);
    const auto with = [&](auto edit) {
        auto v = record;
        edit(v);
        return v;
    };
    expectEveryFieldHashed<AgentInstallationRecord>(
        record,
        {{"id", with([](auto& v) { v.id = AgentInstallationID(Uuid::random()); })},
         {"workspaceID",
          with([](auto& v) { v.workspaceID = TenantID<WorkspaceScope>(Uuid::random()); })},
         {"agentKey",
          with([](auto& v) { v.agentKey = *CatalogAgentKey::make("velnor.first_party.risk"); })},
         {"manifestVersion",
          with([](auto& v) { v.manifestVersion = *AgentManifestVersion::make("1.0.1"); })},
         {"lifecycle", with([](auto& v) { v.lifecycle = AgentInstallationLifecycle::disabled; })},
         {"handle", with([](auto& v) { v.handle = *AgentHandle::make("risk-team-2"); })},
         {"configurationRevision", with([](auto& v) { v.configurationRevision = 2; })},
         {"reviewState",
          with([](auto& v) { v.reviewState = AgentInstallationReviewState::pending; })},
         {"createdAt", with([&](auto& v) { v.createdAt = later; })},
         {"updatedAt", with([&](auto& v) { v.updatedAt = later; })},
         {"displayNameSnapshot",
          with([](auto& v) { v.displayNameSnapshot = Name::unavailable(); })},
         {"avatarAssetKeySnapshot", with([](auto& v) { v.avatarAssetKeySnapshot.reset(); })},
         {"snapshotTakenAt", with([&](auto& v) { v.snapshotTakenAt = later; })},
         {"configurationCiphertextReference",
          with([](auto& v) { v.configurationCiphertextReference = "vault/ops-2"; })},
         {"reviewedAt", with([](auto& v) { v.reviewedAt.reset(); })},
         {"reviewAuditEventID", with([](auto& v) { v.reviewAuditEventID = Uuid::random(); })}});

    const auto catalogVersion =
        decodeCatalogAgentVersionRecord(Json{{"agent_key", "velnor.first_party.qa"},
                                             {"manifest_version", "1.0.0"},
                                             {"display_name", "QA"},
                                             {"status", "deprecated"},
                                             {"published_at", "2025-01-01T00:00:00Z"},
                                             {"manifest_digest", std::string(64, 'a')},
                                             {"deprecated_at", "2025-02-01T00:00:00Z"}});
    const auto withVersion = [&](auto edit) {
        auto v = catalogVersion;
        edit(v);
        return v;
    };
    expectEveryFieldHashed<CatalogAgentVersionRecord>(
        catalogVersion,
        {{"agentKey", withVersion([](auto& v) {
              v.agentKey = *CatalogAgentKey::make("velnor.first_party.risk");
          })},
         {"manifestVersion",
          withVersion([](auto& v) { v.manifestVersion = *AgentManifestVersion::make("2.0.0"); })},
         {"displayName", withVersion([](auto& v) { v.displayName = "QA Agent"; })},
         {"status", withVersion([](auto& v) { v.status = CatalogAgentVersionStatus::withdrawn; })},
         {"publishedAt",
          withVersion([](auto& v) { v.publishedAt += std::chrono::milliseconds(1); })},
         {"manifestDigest", withVersion([](auto& v) { v.manifestDigest = std::string(64, 'b'); })},
         {"deprecatedAt", withVersion([](auto& v) { v.deprecatedAt.reset(); })}});
}

TEST(FirstPartyAgentCatalog, EntriesAndResolutionsHashEveryField) {
    using testing::expectEveryFieldHashed;
    const auto qa = FirstPartyAgentCatalog::all()[3];
    const auto with = [&](auto edit) {
        auto v = qa;
        edit(v);
        return v;
    };
    expectEveryFieldHashed<FirstPartyCatalogAgent>(
        qa,
        {{"agentKey",
          with([](auto& v) { v.agentKey = *CatalogAgentKey::make("velnor.first_party.qa2"); })},
         {"manifestVersion",
          with([](auto& v) { v.manifestVersion = *AgentManifestVersion::make("1.0.1"); })},
         {"legacyRuntimeAgentID", with([](auto& v) { v.legacyRuntimeAgentID = Uuid::random(); })},
         {"contractKind", with([](auto& v) { v.contractKind = "risk"; })},
         {"displayName", with([](auto& v) { v.displayName = "QA agent"; })}});
    expectEveryFieldHashed<FirstPartyCatalogResolution>(
        FirstPartyCatalogResolution{qa},
        {{"case", FirstPartyCatalogResolution{}},
         {"agent", FirstPartyCatalogResolution{FirstPartyAgentCatalog::all()[4]}}});
}

TEST(FirstPartyAgentCatalog, ResolvesBuiltInAgentsByIdKeyAndAgentMember) {
    ASSERT_EQ(FirstPartyAgentCatalog::all().size(), 5u);
    const auto research =
        FirstPartyAgentCatalog::resolve(*Uuid::parse("dd41219e-25e6-47cb-b18f-706c1ddecb79"));
    ASSERT_TRUE(research.isAvailable());
    EXPECT_EQ(research.agent->agentKey.rawValue(), "velnor.first_party.research");
    EXPECT_EQ(research.accessibleLabel(), "Research Agent");
    const auto none = FirstPartyAgentCatalog::resolve(Uuid::random());
    EXPECT_FALSE(none.isAvailable());
    EXPECT_EQ(none.accessibleLabel(), "Name unavailable");
    EXPECT_EQ(FirstPartyAgentCatalog::resolve(*CatalogAgentKey::make("velnor.first_party.qa"))
                  .agent->displayName,
              "QA Agent");
    EXPECT_FALSE(FirstPartyAgentCatalog::resolve(*CatalogAgentKey::make("velnor.first_party.ops"))
                     .isAvailable());
    const auto coordinator = FirstPartyAgentCatalog::all()[0];
    EXPECT_EQ(coordinator.displayName, "Soline");
    EXPECT_FALSE(
        FirstPartyAgentCatalog::resolveMember(Member{coordinator.legacyRuntimeAgentID, false})
            .isAvailable());
    EXPECT_TRUE(
        FirstPartyAgentCatalog::resolveMember(Member{coordinator.legacyRuntimeAgentID, true})
            .isAvailable());
}

}  // namespace
}  // namespace velnor
