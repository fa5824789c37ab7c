#include "core/services/connectors/connector_catalog.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/services/connectors/connector_brand_identity.h"

namespace velnor {
namespace {

using Catalog = ConnectorCatalog;
using State = Catalog::ConnectorState;
using Provenance = Catalog::ConnectorProvenance;
using Connection = ComposioService::Connection;

std::vector<std::string> ids(const std::vector<Catalog::ConnectorEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.id);
    return result;
}

const Catalog::ConnectorEntry& entry(std::string_view id) {
    for (const auto& e : Catalog::all())
        if (e.id == id)
            return e;
    throw std::logic_error("no entry");
}

TEST(ConnectorCatalog, TheListCategoriesAndWiredEntries) {
    EXPECT_EQ(Catalog::all().size(), 28u);
    EXPECT_EQ(ids(Catalog::entries(Catalog::Category::chat)),
              (std::vector<std::string>{"slack", "discord", "zoom"}));
    EXPECT_EQ(ids(Catalog::entries(Catalog::Category::emailCalendar)),
              (std::vector<std::string>{"gmail", "googlecalendar", "outlook", "microsoftteams"}));
    EXPECT_EQ(ids(Catalog::wiredEntries()),
              (std::vector<std::string>{"gmail", "googlecalendar", "googledrive"}));
    EXPECT_EQ(Catalog::title(Catalog::Category::salesSupport), "Sales & support");
    EXPECT_TRUE(Catalog::isWired("Google-Drive"));
    EXPECT_TRUE(Catalog::isWired("GOOGLE DRIVE"));
    EXPECT_FALSE(Catalog::isWired(""));
    EXPECT_FALSE(Catalog::isWired("drive"));
    EXPECT_TRUE(Catalog::slugMatches("google_calendar", "GoogleCalendar"));
    EXPECT_TRUE(Catalog::slugMatches("", "--"));
    EXPECT_EQ(Catalog::normalized("Caf\xC3\xA9-\xC3\x9C"
                                  "ber 2"),
              "caf\xC3\xA9\xC3\xBC"
              "ber2");
    for (const auto raw : {"email", "Connected", "wired"}) {
        EXPECT_FALSE(Catalog::categoryFromRawValue(raw));
        EXPECT_FALSE(Catalog::stateFromRawValue(raw));
        EXPECT_FALSE(Catalog::provenanceFromRawValue(raw));
    }
    EXPECT_EQ(Catalog::stateFromRawValue("notSetUp"), State::notSetUp);
}

TEST(ConnectorCatalog, StandingFollowsTheProxysLists) {
    const auto service = ComposioService::make(
        TenantID<WorkspaceScope>(Uuid::random()), ComposioService::Config{"https://p.example"},
        [](std::stop_token) { return std::optional<std::string>("t"); },
        std::make_shared<CurlHttpTransport>());
    const ComposioService* present = &*service;
    const std::vector<Connection> activeGmail{{"c1", "gmail", "ACTIVE"}};
    const std::vector<Connection> activeSlack{{"c2", "Slack", "active"}};
    const std::vector<Connection> pendingGmail{{"c3", "gmail", "INITIATED"}};
    const std::vector<Connection> noToolkit{{"c4", std::nullopt, "ACTIVE"}};
    struct Case {
        const char* id;
        const ComposioService* service;
        std::vector<std::string> enabled;
        std::vector<Connection> connections;
        Catalog::ConnectorStanding expected;
    };
    const std::vector<Case> cases{
        {"gmail", nullptr, {"gmail"}, activeGmail, {State::notSetUp, Provenance::unreachable}},
        {"slack", present, {}, activeSlack, {State::connected, Provenance::answered}},
        {"slack", present, {"slack"}, {}, {State::notSetUp, Provenance::notWired}},
        {"gmail", present, {"Gmail"}, pendingGmail, {State::available, Provenance::answered}},
        {"gmail", present, {}, pendingGmail, {State::notSetUp, Provenance::answered}},
        {"gmail", present, {}, noToolkit, {State::notSetUp, Provenance::answered}},
        {"gmail", present, {}, activeGmail, {State::connected, Provenance::answered}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Catalog::standing(entry(c.id), c.service, c.enabled, c.connections), c.expected)
            << c.id;
        // The whole-catalogue form agrees with the one-entry form.
        const auto all = Catalog::standings(c.service, c.enabled, c.connections);
        for (std::size_t i = 0; i < Catalog::all().size(); ++i)
            EXPECT_EQ(all[i],
                      Catalog::standing(Catalog::all()[i], c.service, c.enabled, c.connections));
    }

    const Catalog::ConnectorStanding unreachable(State::notSetUp, Provenance::unreachable);
    EXPECT_EQ(unreachable.accessibilityWord(), "Not set up");
    EXPECT_FALSE(unreachable.isConnectEnabled());
    EXPECT_TRUE(unreachable.canEverConnect());
    EXPECT_EQ(unreachable.availabilityReason(), AvailabilityReason::providerNotConfigured);
    const Catalog::ConnectorStanding notWired(State::notSetUp, Provenance::notWired);
    EXPECT_EQ(notWired.accessibilityWord(), "Not available yet");
    EXPECT_FALSE(notWired.canEverConnect());
    EXPECT_EQ(notWired.availabilityReason(), AvailabilityReason::notLaunched);
    EXPECT_TRUE(
        Catalog::ConnectorStanding(State::available, Provenance::answered).isConnectEnabled());
    EXPECT_EQ(Catalog::ConnectorStanding(State::available, Provenance::unreachable).state(),
              State::notSetUp);
}

TEST(ConnectorBrandIdentity, CatalogueIDsAliasesAndProxySlugs) {
    using Ref = CapabilityBrandReference;
    const auto canonical = [](const Ref& ref) -> const CapabilityBrandIdentity* {
        if (const auto* c = std::get_if<Ref::Canonical>(&ref.value))
            return &c->identity;
        if (const auto* m = std::get_if<Ref::MappedAlias>(&ref.value))
            return &m->canonical;
        return nullptr;
    };
    for (const auto& blank : {std::optional<std::string>(), std::optional<std::string>(""),
                              std::optional<std::string>("   ")})
        EXPECT_EQ(ConnectorBrandIdentity::reference(blank),
                  (Ref{Ref::Unknown{CapabilityBrandKind::connector}}));

    const auto drive = ConnectorBrandIdentity::reference(std::optional<std::string>("googledrive"));
    ASSERT_TRUE(std::holds_alternative<Ref::Canonical>(drive.value));
    EXPECT_EQ(canonical(drive)->subjectID().stableID(), "googledrive");
    EXPECT_EQ(canonical(drive)->displayNameSnapshot(), "Google Drive");
    for (const auto* alias : {"google_drive", "GoogleDrive"}) {
        const auto ref = ConnectorBrandIdentity::reference(std::optional<std::string>(alias));
        ASSERT_TRUE(std::holds_alternative<Ref::MappedAlias>(ref.value)) << alias;
        EXPECT_EQ(std::get<Ref::MappedAlias>(ref.value).aliasID, alias);
        EXPECT_EQ(*canonical(ref), *canonical(drive));
    }
    EXPECT_EQ(
        canonical(ConnectorBrandIdentity::reference(std::optional<std::string>("google_calendar")))
            ->subjectID()
            .stableID(),
        "googlecalendar");
    for (const auto* slug : {"GOOGLE_DRIVE", "google_drive ", "mailchimp"})
        EXPECT_EQ(ConnectorBrandIdentity::reference(std::optional<std::string>(slug)),
                  (Ref{Ref::Proxy{CapabilityBrandKind::connector, slug}}));

    const Catalog::ConnectorEntry stranger{"nowhere", "Nowhere", Catalog::Category::other, "x"};
    EXPECT_EQ(ConnectorBrandIdentity::reference(stranger),
              (Ref{Ref::Unknown{CapabilityBrandKind::connector}}));
    EXPECT_EQ(ConnectorBrandIdentity::canonicalIDs().size(), 28u);
    EXPECT_EQ(ConnectorBrandIdentity::canonicalIDs().front(), "gmail");
}

}  // namespace
}  // namespace velnor
