// The agent passport page and the profile card as their view models decide them: the tab a
// passport opens on, figures without a measurement, the memory notice, skills handed to the
// composer, the heatmap's squares, and the message buttons without a seam.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/text/date_time_format.h"
#include "core/services/agents/agent_authorization_presentation.h"
#include "core/services/agents/agent_readiness_chip.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"

namespace velnor {
namespace {

using testing_workspace::kReference;

// Both the passport and the card read and write one store and share one AgentStatistics built over
// it, so a change made through the store shows up in either view model without further wiring. The
// statistics are also held here so a test can read the recomputation count behind the page.
struct PassportTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<AgentStatistics> statistics = std::make_shared<AgentStatistics>(store);
    // The passport reads this through a callback whenever it asks, not once at construction. The
    // tests here leave it false.
    bool connector = false;

    // An empty tab stands for a launch that asked for none, so the passport opens on Overview. The
    // connector callback captures the fixture, so the passport must not outlive it.
    std::unique_ptr<AgentPassportViewModel> makePassport(QString tab = {}) {
        return std::make_unique<AgentPassportViewModel>(AgentPassportViewModel::Dependencies{
            WorkspacePassportStore::over(store), statistics, tab, [this] { return connector; },
            [] { return false; }});
    }

    // Takes the lead of the first department in the catalogue, so the list of departments must not
    // be empty. Repeated calls name the same agent, which lets tests compare against a fresh call.
    static WorkspaceMember rosterAgent() {
        return AgentOrgCatalog::workspaceMember(AgentOrgCatalog::departments().front().lead);
    }

    // An agent with no catalogue entry behind it. The id is new on each call while the name stays
    // "Stranger", so keep the returned value when a test needs the same agent twice.
    static WorkspaceMember stranger() {
        WorkspaceMember m;
        m.id = Uuid::random();
        m.name = "Stranger";
        m.isAgent = true;
        return m;
    }
};

TEST_F(PassportTest, TheLaunchChoosesTheFirstTabOnlyByItsExactName) {
    // Pairs of the tab asked for and the tab opened. The match is case-sensitive: "memory" is as
    // unknown as "Settings" and falls back to Overview.
    const std::vector<std::pair<QString, QString>> cases{
        {"Memory", "Memory"}, {"Auths", "Auths"},       {"memory", "Overview"},
        {"", "Overview"},     {"Settings", "Overview"}, {"Skills", "Skills"}};
    for (const auto& [asked, opened] : cases)
        EXPECT_EQ(AgentPassportViewModel::initialTabFor(asked), opened) << asked.toStdString();

    auto passport = makePassport("Memory");
    // The launch tab takes effect once an agent is presented, and each presentation starts from it
    // again.
    store->setPresentedPassportAgent(stranger());
    EXPECT_EQ(passport->tab(), "Memory");
    passport->selectTab("Skills");
    // An unknown name is ignored here and the current tab stays, unlike at launch, where an
    // unknown name leads to Overview.
    passport->selectTab("Nope");
    EXPECT_EQ(passport->tab(), "Skills");
    EXPECT_EQ(passport->tabPage(), AgentPassportViewModel::TabPage::Skills);
    // Another passport opens on the launch's tab again.
    store->setPresentedPassportAgent(rosterAgent());
    EXPECT_EQ(passport->tab(), "Memory");
}

TEST_F(PassportTest, FiguresAndTextsOfAnAgentWithoutRuns) {
    auto passport = makePassport();
    EXPECT_FALSE(passport->presented());
    auto lead = rosterAgent();
    store->setPresentedPassportAgent(lead);
    ASSERT_TRUE(passport->presented());
    EXPECT_EQ(passport->effortValue(), "0s");  // no runs in the ledger: a measured zero
    EXPECT_EQ(passport->sessionsValue(), "0");
    EXPECT_EQ(passport->tokensTitle(), "Token");
    // The suffix appears because rosterAgent() is the lead of its department.
    EXPECT_TRUE(passport->departmentLine().endsWith(" \u00b7 main agent"));
    EXPECT_EQ(passport->heatmapLabel(), "Activity heatmap. Per-day figures are not available.");
    // Square 39 lies inside the grid's 0 to 101, so the text comes from the missing figures and
    // not from an index out of range.
    EXPECT_EQ(passport->cellLabel(39), "Day figure not available");
    // No day with tokens: the page draws 6 rows of 17 empty days.
    const QVariantList empty = passport->heatmapGrid();
    ASSERT_EQ(empty.size(), 6);
    for (const QVariant& week : empty) {
        ASSERT_EQ(week.toList().size(), 17);
        for (const QVariant& day : week.toList())
            EXPECT_EQ(day.toDouble(), 0.0);
    }

    // Four chips in their order; no seam: the direct message is unknown and says why.
    ASSERT_EQ(passport->chips()->rowCount(), 4);
    EXPECT_EQ(passport->chips()->at(1).title, "Connectors");
    EXPECT_EQ(passport->chips()->at(1).kind, "Not ready");
    EXPECT_EQ(passport->chips()->at(3).value,
              "Unknown. Not available yet. This part of Velnor isn't finished. Nothing is stored "
              "yet.");
    // Chip values are read by users, so each one, whatever its state, must keep clear of the
    // vocabulary the presentation code forbids.
    for (const auto& chip : passport->chips()->rows())
        EXPECT_FALSE(AgentReadinessChip::mentionsForbiddenVocabulary(chip.value.toStdString()));

    // The authorizations tab says it has no source yet, for both sections.
    ASSERT_EQ(passport->authorizations()->rowCount(), 2);
    for (const auto& section : passport->authorizations()->rows()) {
        EXPECT_EQ(section.kind, "unavailable");
        EXPECT_EQ(section.value, "Not available yet");
    }

    // Gated and enabled are separate answers: the button is off, yet it still carries a help text
    // that names the agent and gives the reason.
    EXPECT_TRUE(passport->messageGated());
    EXPECT_FALSE(passport->messageEnabled());
    EXPECT_EQ(
        passport->messageHelp(),
        "Message " + passport->name() +
            ": Not available yet. This part of Velnor isn't finished. Nothing is stored yet.");
    EXPECT_EQ(passport->activityNoticeTitle(), "Recent activity \u2014 Not available yet");
}

TEST_F(PassportTest, RunsFillTheHeatmapAndUnreportedTokensSayUnmeasured) {
    auto passport = makePassport();
    auto agent = stranger();
    store->setPresentedPassportAgent(agent);
    AgentUsageLedger ledger;
    // The run is tied to the agent by its name; the random id belongs to the record. It lasts 4000
    // seconds and uses 800 + 200 tokens.
    ledger.upsert(AgentRunRecord(Uuid::random(), agent.name, std::nullopt, "launch", kReference,
                                 4000, 800, 200, AgentRunRecord::Status::completed));
    // Two days earlier, 10 seconds long, with 300 + 200 tokens that its measurement marks as not
    // reported.
    ledger.upsert(AgentRunRecord(Uuid::random(), agent.name, std::nullopt, "launch",
                                 kReference - std::chrono::hours(48), 10, 300, 200,
                                 AgentRunRecord::Status::completed, std::nullopt, std::nullopt,
                                 AgentRunMeasurement{false, true}));
    // The spy has to exist before the ledger is set, because the signal is expected during that
    // call and no event loop runs afterwards.
    QSignalSpy stats(passport.get(), &AgentPassportViewModel::statsChanged);
    store->setAgentUsageLedger(ledger);
    EXPECT_GT(stats.count(), 0);
    // 4000 seconds are 1.11 hours; the other run's 10 seconds would not change the rounded figure.
    EXPECT_EQ(passport->effortValue(), "1.1h");
    // Just the measured run counts: 800 + 200 = 1000. Adding the unreported 500 would read 1.5K.
    EXPECT_EQ(passport->tokensValue(), "1.0K");
    // One run without reported tokens is enough to mark the whole total, even though another run
    // was measured.
    EXPECT_EQ(passport->tokensTitle(), "Token (unmeasured)");
    // A run with unreported tokens still counts as a session.
    EXPECT_EQ(passport->sessionsValue(), "2");
    // The grid holds 6 * 17 = 102 days with the newest last, so today is square 101.
    const int today = 6 * 17 - 1;
    const QVariantList grid = passport->heatmapGrid();
    ASSERT_EQ(grid.size(), 6);
    // Squares are scaled against the busiest day. Today's 1000 tokens are the maximum, so its
    // square is 1000 / 1000 = 1.0.
    EXPECT_DOUBLE_EQ(grid.back().toList().back().toDouble(), 1.0);
    EXPECT_TRUE(passport->cellLabel(today).endsWith(", 100% of the busiest day"));
    EXPECT_TRUE(passport->heatmapLabel().startsWith("Stranger, activity heatmap. 102 days"));
}

TEST_F(PassportTest, TheMemoryTabShowsTheClosedNoticeWhateverTheLines) {
    auto passport = makePassport();
    store->setPresentedPassportAgent(rosterAgent());
    EXPECT_TRUE(passport->memoryLines().isEmpty());
    auto snapshot = CapabilitySnapshot::failClosed(std::nullopt);
    // Overriding the single memory entry gives the notice a reason of its own, so the texts below
    // can be traced to workspacePolicy.
    snapshot.entries[FeatureKey::memory] =
        FeatureAvailability::unavailable(AvailabilityReason::workspacePolicy);
    store->setCapabilities(snapshot);
    // The agent is not presented again: the notice follows the store's capabilities as soon as
    // they change.
    EXPECT_EQ(passport->memoryNoticeTitle(), "Agent memory \u2014 Blocked by workspace policy");
    EXPECT_EQ(passport->memoryNoticeMessage(), "A workspace owner controls this setting.");
    EXPECT_TRUE(passport->memoryLines().isEmpty());

    // Lines an agent remembers are listed only while memory is open.
    const std::vector<std::string> remembered{"Prefers short answers", "Works from Lisbon"};
    // The second argument says whether memory is closed. This agent's memoryLines() is empty
    // before and after the change, so the rule that hides lines is checked on the static function
    // with real lines.
    EXPECT_EQ(AgentPassportViewModel::shownMemoryLines(remembered, false),
              (QStringList{"Prefers short answers", "Works from Lisbon"}));
    EXPECT_TRUE(AgentPassportViewModel::shownMemoryLines(remembered, true).isEmpty());
}

TEST_F(PassportTest, ARunnableSkillGoesToTheComposerAndClosesThePassport) {
    auto passport = makePassport();
    store->setPresentedPassportAgent(rosterAgent());
    // Counted after the agent is presented, so work caused by presenting is left out. Building the
    // skill rows and the repeated reads below must then add nothing.
    const auto before = statistics->recomputations();
    const auto& rows = passport->skillRows();
    ASSERT_FALSE(rows.empty());
    // Reading the page again computes nothing.
    for (int i = 0; i < 3; ++i) {
        (void)passport->effortValue();
        (void)passport->skillsPillText();
        (void)passport->description();
    }
    EXPECT_EQ(statistics->recomputations(), before);

    const PassportSkillRow* runnable = nullptr;
    const PassportSkillRow* blocked = nullptr;
    for (const auto& row : rows) {
        if (row.truth.isRunnable() && !runnable)
            runnable = &row;
        // A blocked row is useful here only with a skill id, since attachSkill takes an id.
        if (!row.truth.isRunnable() && row.skillID && !blocked)
            blocked = &row;
    }
    // The roster agent need not have a blocked skill, and then this part is skipped. It runs
    // before the successful attach because that one closes the passport.
    if (blocked) {
        passport->attachSkill(QString::fromStdString(*blocked->skillID));
        // A refused skill leaves no trace: nothing is pending for the composer and the passport
        // stays open.
        EXPECT_FALSE(store->pendingSkillID());
        EXPECT_TRUE(passport->presented());
    }
    ASSERT_NE(runnable, nullptr);
    // Copied out first, because the comparison below happens after attachSkill has closed the
    // passport, when the rows may have been rebuilt.
    const auto id = *runnable->skillID;
    passport->attachSkill(QString::fromStdString(id));
    EXPECT_EQ(store->pendingSkillID(), id);
    // Closing goes through the store: its presented agent is cleared, and the view model's
    // presented() follows.
    EXPECT_FALSE(store->presentedPassportAgent());
    EXPECT_FALSE(passport->presented());
}

TEST_F(PassportTest, TheProfileCardExplainsItsFiguresAndItsClosedButtons) {
    AgentProfileOverlayViewModel card(WorkspacePassportStore::over(store), nullptr, statistics);
    auto agent = stranger();
    // The role is set before presenting because the card shows it as its caption.
    agent.role = "Keeps the books";
    store->setPresentedAgentProfile(agent);
    EXPECT_EQ(card.caption(), "Keeps the books");
    EXPECT_FALSE(card.showsSkillsPill());  // no roster entry: no source for skills
    EXPECT_EQ(card.effortValue(), "0s");
    EXPECT_EQ(card.effortHelp(), "Totalled from Stranger's recorded runs.");
    // "Agent options" has no action yet: off and explained with the catalogue open too, and
    // with the closed catalogue's own reason.
    auto snapshot = CapabilitySnapshot::failClosed(std::nullopt);
    snapshot.entries[FeatureKey::agentCatalog] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    EXPECT_FALSE(card.optionsEnabled());
    EXPECT_EQ(card.optionsHelp(),
              "Agent options: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    // The same snapshot is reused with one entry changed, so the different help text comes from
    // the catalogue's reason alone.
    snapshot.entries[FeatureKey::agentCatalog] =
        FeatureAvailability::unavailable(AvailabilityReason::workspacePolicy);
    store->setCapabilities(snapshot);
    EXPECT_FALSE(card.optionsEnabled());
    EXPECT_TRUE(card.optionsHelp().startsWith("Agent options: Blocked by workspace policy"))
        << card.optionsHelp().toStdString();
    EXPECT_TRUE(card.messageGated());
    card.activateMessage();  // no seam: nothing
    // With no seam the click has no outcome to report, so the announcement stays empty.
    EXPECT_EQ(card.messageAnnouncement(), "");

    // The same card switches to the new agent, and the skills pill appears because this one has a
    // roster entry.
    store->setPresentedAgentProfile(rosterAgent());
    EXPECT_TRUE(card.showsSkillsPill());
    const auto count = statistics->stats(rosterAgent()).skillCount();
    // Only a count of exactly 1 takes the singular: 0 gives "0 Skills", 1 gives "1 Skill".
    EXPECT_EQ(card.skillsPillText(), QString::number(count) + (count == 1 ? " Skill" : " Skills"));

    // The store's profile is cleared as its passport agent is set, so the card gives way to the
    // passport.
    card.openPassport();
    EXPECT_FALSE(store->presentedAgentProfile());
    EXPECT_TRUE(store->presentedPassportAgent());
}

// Each section ends with its "Checked" line when it was checked, whatever its kind, after its
// connector rows; a section never checked has none.
TEST(PassportAuthorizationRows, ACheckedSectionEndsWithWhenItWasCheckedInEveryKind) {
    AgentAuthorizationPresentation panel(
        FeatureState<AgentRequirementDeclaration>::unavailable(AvailabilityReason::notLaunched),
        FeatureState<WorkspaceConnectorGrants>::unavailable(AvailabilityReason::notLaunched));
    ASSERT_EQ(panel.sections.size(), 2u);
    const Timestamp at = kReference;
    // The section keeps its unavailable kind while it gains a check time and a row, which shows
    // that neither depends on the kind being listed.
    panel.sections[0].verifiedAt = at;
    panel.sections[0].rows.push_back({"github", "GitHub", "Reads repositories.", "Connected"});
    const auto rows = authorizationRows(panel);
    // The first section gives its notice, the connector row and the "Checked" line; the second
    // gives its notice: 3 + 1 = 4.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].kind, "row");
    EXPECT_EQ(rows[1].form, PassportRowForm::Form::ConnectorRow);
    EXPECT_EQ(rows[1].value, "Connected");
    // Name, description and status are joined with a comma and a space, and the description keeps
    // its own full stop.
    EXPECT_EQ(rows[1].accessibleName, "GitHub, Reads repositories., Connected");
    EXPECT_EQ(rows[2].kind, "checked");
    EXPECT_EQ(rows[2].form, PassportRowForm::Form::Checked);
    // Short date and short time, e.g. "3/2/25, 10:00 AM".
    EXPECT_EQ(rows[2].title.toStdString(), "Checked " + text::shortDateTime(at));
    // Guards the check above: if both formats gave the same text, it could not tell which one the
    // row uses.
    EXPECT_NE(text::shortDateTime(at), text::abbreviatedDateTime(at));
    EXPECT_EQ(rows[3].kind, "unavailable") << "the second section, never checked, has no line";
    EXPECT_EQ(rows[3].form, PassportRowForm::Form::Notice);
}

// Each section kind draws its own form; every kind but loading and listed is a notice whose kind
// follows the table (denied for both refusals, unavailable also for a non-authoritative answer).
TEST(PassportAuthorizationRows, EverySectionKindDrawsItsNoticeKind) {
    using Kind = AgentAuthorizationPresentation::Section::Kind;
    using Form = PassportRowForm::Form;
    // The drawn text is expected twice, as the row's kind and as the kind of the notice made from
    // that row.
    struct Case {
        Kind kind;
        const char* drawn;
        Form form;
    };
    const Case cases[] = {
        {Kind::loading, "loading", Form::Loading},
        {Kind::listed, "listed", Form::Listed},
        {Kind::empty, "empty", Form::Notice},
        {Kind::unavailable, "unavailable", Form::Notice},
        {Kind::forbidden, "denied", Form::Notice},
        {Kind::reauthenticationRequired, "denied", Form::Notice},
        {Kind::offline, "offline", Form::Notice},
        {Kind::stale, "degraded", Form::Notice},
        {Kind::failed, "failed", Form::Notice},
        {Kind::notAuthoritative, "unavailable", Form::Notice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        AgentAuthorizationPresentation panel(
            FeatureState<AgentRequirementDeclaration>::unavailable(AvailabilityReason::notLaunched),
            FeatureState<WorkspaceConnectorGrants>::unavailable(AvailabilityReason::notLaunched));
        // Only the kind is replaced; the other texts stay as built from the unavailable state, so
        // the form and drawn kind must follow from the kind alone.
        panel.sections[0].kind = c.kind;
        const auto rows = authorizationRows(panel);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].kind.toStdString(), c.drawn);
        EXPECT_EQ(rows[0].form, c.form);
        // Loading and listed rows are not drawn as notices, so they are not passed to
        // sectionNotice.
        if (c.form == Form::Notice) {
            EXPECT_EQ(AgentPassportViewModel::sectionNotice(rows[0].kind, rows[0].value,
                                                            rows[0].detail, rows[0].hint)
                          .value("kind")
                          .toString()
                          .toStdString(),
                      c.drawn);
        }
    }
}

// A notice says its next step in its message, with its reference; a list says its next step
// once, after its rows.
TEST(PassportAuthorizationRows, ANoticeCarriesItsNextStepAndAListSaysItsAfterItsRows) {
    AgentAuthorizationPresentation panel(
        FeatureState<AgentRequirementDeclaration>::unavailable(AvailabilityReason::notLaunched),
        FeatureState<WorkspaceConnectorGrants>::unavailable(AvailabilityReason::notLaunched));
    ASSERT_EQ(panel.sections.size(), 2u);
    using Kind = AgentAuthorizationPresentation::Section::Kind;
    panel.sections[0].kind = Kind::listed;
    panel.sections[0].message = "This agent requires these connectors.";
    panel.sections[0].nextStep = "A workspace owner or admin can grant a connector.";
    // No status is given, so this connector row has no connection state to show.
    panel.sections[0].rows.push_back({"github", "GitHub", "Reads repositories.", std::nullopt});
    panel.sections[1].kind = Kind::failed;
    panel.sections[1].message = "The server did not answer.";
    panel.sections[1].nextStep = "Try again.";
    panel.sections[1].correlationID = "req-42";
    const auto rows = authorizationRows(panel);
    // The listed section yields its heading, one connector and its next step; the failed section
    // folds everything into one notice: 3 + 1 = 4.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].form, PassportRowForm::Form::Listed);
    EXPECT_EQ(rows[0].detail, "This agent requires these connectors.");
    EXPECT_EQ(rows[1].form, PassportRowForm::Form::ConnectorRow);
    EXPECT_EQ(rows[2].form, PassportRowForm::Form::Listed);
    // The next step shares the Listed form with the heading, and its empty title tells the two
    // apart.
    EXPECT_TRUE(rows[2].title.isEmpty());
    EXPECT_EQ(rows[2].detail, "A workspace owner or admin can grant a connector.");
    EXPECT_EQ(rows[3].form, PassportRowForm::Form::Notice);
    EXPECT_EQ(rows[3].kind, "failed");
    // Message and next step are joined by a space, so a notice needs no second row.
    EXPECT_EQ(rows[3].detail, "The server did not answer. Try again.");
    // The correlation id travels apart from the text, in the hint, and sectionNotice turns it into
    // the reference below.
    EXPECT_EQ(rows[3].hint, "req-42");
    // What the failed section's notice draws: its kind, its reference to quote.
    const QVariantMap notice = AgentPassportViewModel::sectionNotice(rows[3].kind, rows[3].value,
                                                                     rows[3].detail, rows[3].hint);
    EXPECT_EQ(notice.value("kind").toString(), "failed");
    EXPECT_TRUE(notice.value("hasReference").toBool());
    EXPECT_TRUE(notice.value("referenceText").toString().contains("req-42"));
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST_F(PassportTest, AClickOnAnAgentAuthorOpensItsProfileCardAndOnAPersonNothing) {
    ConversationViewModel conversation(store);
    // The selected channel is dereferenced on the next line, so the test must stop here if there
    // is none.
    ASSERT_TRUE(store->selectedChannelID());
    const auto channel = *store->selectedChannelID();
    auto byAgent = message(channel, "Done.", 1);
    byAgent.author = rosterAgent();
    auto byPerson = message(channel, "Thanks", 2);
    // Unlike in stranger(), isAgent is not set, which is what makes this author a person.
    WorkspaceMember ana;
    ana.id = Uuid::random();
    ana.name = "Ana";
    byPerson.author = ana;
    // The view model is given only a message id, so both messages must be in the store before the
    // clicks.
    store->mergeRemoteMessages({byAgent, byPerson}, channel);

    // The two clicks that must do nothing come first, while no profile is presented; after the
    // agent's click these checks would find its card open.
    conversation.openAuthorProfile(QString::fromStdString(byPerson.id.uuidString()));
    EXPECT_FALSE(store->presentedAgentProfile());
    // Text that does not parse as an id is ignored like a person's message.
    conversation.openAuthorProfile(QStringLiteral("not an id"));
    EXPECT_FALSE(store->presentedAgentProfile());
    conversation.openAuthorProfile(QString::fromStdString(byAgent.id.uuidString()));
    ASSERT_TRUE(store->presentedAgentProfile());
    EXPECT_EQ(store->presentedAgentProfile()->name, rosterAgent().name);
}

}  // namespace
}  // namespace velnor
