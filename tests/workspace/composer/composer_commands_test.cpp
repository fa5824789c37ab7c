// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

#include "core/models/skill_catalog.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/viewmodels/composer/composer_slash_commands.h"
#include "workspace/viewmodels/composer/composer_view_model.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"

namespace velnor {
namespace {

using testing_workspace::FakeWorkspaceStateRepository;
using testing_workspace::kReference;
using A = ComposerSlashCommand::Action;

// Reduces commands to their ids, so two results can be compared and a failure prints readable
// names.
std::vector<std::string> ids(const std::vector<ComposerSlashCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(c.id);
    return out;
}

TEST(SlashCommands, AnEmptyQueryListsFourSkillsThenTheWorkspaceThenTheOtherSkills) {
    const auto& all = ComposerSlashCommand::all();
    const auto skills = SkillCatalog::all().size();
    // The sixteen are the workspace commands. With four skills ahead of them they take rows 4 to
    // 19, and the fifth skill follows at row 20, so the catalog needs at least five skills for the
    // last check to have a row to read.
    ASSERT_EQ(all.size(), skills + 16);
    const auto listed = ComposerSlashCommand::matching("");
    ASSERT_EQ(listed.size(), all.size());
    EXPECT_EQ(listed[3].id, all[3].id);
    EXPECT_EQ(listed[4].id, "create-agent");
    EXPECT_EQ(listed[19].id, "ship-it");
    EXPECT_EQ(listed[20].id, all[4].id);
}

TEST(SlashCommands, QueriesRankTitlesAndKeywordsAboveCategoriesAndKeepListOrder) {
    EXPECT_EQ(ComposerSlashCommand::matching("ship").front().id, "ship-it");
    // The same ids in the same order: letter case affects neither what matches nor how it ranks.
    EXPECT_EQ(ids(ComposerSlashCommand::matching("SHIP")),
              ids(ComposerSlashCommand::matching("ship")));
    EXPECT_EQ(ComposerSlashCommand::matching("new ").front().id, "new-channel");
    // Identifiers are never matched.
    const auto hyphen = ids(ComposerSlashCommand::matching("generate-briefing"));
    EXPECT_EQ(std::ranges::count(hyphen, std::string("generate-briefing")), 0);
    // One space: every skill (their categories have one) and the ten spaced workspace commands,
    // all alike and so in list order.
    const auto spaced = ComposerSlashCommand::matching(" ");
    EXPECT_EQ(spaced.size(), SkillCatalog::all().size() + 10);
    // Each result is projected to its position in the full list, and those positions must never go
    // down. The subtraction needs both calls of all() to return the same container, as its
    // iterators are compared.
    EXPECT_TRUE(std::ranges::is_sorted(spaced, {}, [](const ComposerSlashCommand& c) {
        return std::ranges::find(ComposerSlashCommand::all(), c) -
               ComposerSlashCommand::all().begin();
    }));
    // A category match is capped below a title's word.
    const auto scheduling = ComposerSlashCommand::matching("calendar");
    EXPECT_EQ(scheduling.front().id, "calendar");
}

TEST(SlashCommands, TintsFollowTheAction) {
    ComposerSlashCommand unknown;
    // A skill command whose id is in no catalog entry has no tint of its own to take, so it must
    // fall back to the tint of a plain command like connectors.
    unknown.action = A::runSkill;
    unknown.skillID = "no-such-skill";
    EXPECT_EQ(unknown.tint(), ComposerSlashCommand::find("connectors")->tint());
    EXPECT_EQ(ComposerSlashCommand::find("files")->tint(), unknown.tint());
    EXPECT_EQ(ComposerSlashCommand::find("ship-it")->tint(),
              ComposerSlashCommand::find("generate-briefing")->tint());
    // The accent token's commands are coloured by the view for the appearance; fixed tints not.
    EXPECT_TRUE(unknown.tintIsAccent());
    EXPECT_TRUE(ComposerSlashCommand::find("connectors")->tintIsAccent());
    EXPECT_FALSE(ComposerSlashCommand::find("ship-it")->tintIsAccent());
}

// The members depend on each other in declaration order: the store is built from the executor and
// the dates, the composer from the store, and the testers from the composer's lists. They are
// destroyed in reverse, so each one goes before what it uses.
struct Commands : ::testing::Test {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kReference};
    std::shared_ptr<WorkspaceStore> store = WorkspaceStore::create({
        .stateRepository = std::make_shared<FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = dates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    ComposerViewModel composer{store};
    // Both testers watch for the whole of every test on this fixture, and in fatal mode any
    // inconsistent signal from the two lists aborts the run.
    QAbstractItemModelTester suggestionsTester{
        composer.suggestions(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester chipsTester{composer.mentionChips(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Stands in for typing with the caret at the end. The draft goes first, so that the new caret
    // position lies inside the text it belongs to.
    void type(const QString& text) {
        composer.setDraft(text);
        composer.setCaretPosition(static_cast<int>(text.size()));
    }
    // Finds a suggestion by id, because its row depends on ranking. The result is -1 when it is
    // not offered, which some tests expect and others rule out before they commit.
    int rowOf(const char* id) {
        const auto& rows = composer.suggestionRows().rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == QString::fromUtf8(id))
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Commands, ASlashOffersAtMostSixCommandsAndACommitRemovesItsTextBeforeActing) {
    type(QStringLiteral("plan /"));
    ASSERT_EQ(composer.suggestionCount(), 6);
    // The prefix is the draft up to the slash, with its space. It is also exactly what remains
    // after the commit below.
    EXPECT_EQ(composer.triggerPrefix(), QStringLiteral("plan "));
    EXPECT_EQ(composer.suggestionRows().at(0).kind, ComposerSuggestionKind::command);

    type(QStringLiteral("plan /sched"));
    const int row = rowOf("create-schedule");
    ASSERT_GE(row, 0);
    composer.commitSuggestion(row);
    // The commit cuts "/sched" out of "plan /sched" and leaves the five characters of "plan ",
    // with the caret behind them.
    EXPECT_EQ(composer.draft(), QStringLiteral("plan "));
    EXPECT_EQ(composer.caretPosition(), 5);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::calendar);
    EXPECT_EQ(store->toastMessage(), "Set up a schedule in Calendar");
    EXPECT_FALSE(composer.showsSuggestions());

    struct Case {
        const char* query;
        const char* id;
        std::function<bool()> done;
    };
    // The predicates read the store when called, after the commit. A query need not resemble the
    // id: "/room" has to find new-channel.
    const std::vector<Case> cases = {
        {"/search", "search", [&] { return store->state().isSearchPresented; }},
        {"/room", "new-channel", [&] { return store->state().isNewChannelPresented; }},
        {"/ship", "ship-it", [&] { return store->isShipItPresented(); }},
        {"/files", "files", [&] { return store->state().selectedTab == WorkspaceTab::files; }},
    };
    // The cases share one store and nothing is closed between them, so each predicate checks a
    // state of its own. The calendar tab is selected when the loop starts, so the files case needs
    // a real switch.
    for (const auto& c : cases) {
        type(QString::fromUtf8(c.query));
        const int at = rowOf(c.id);
        ASSERT_GE(at, 0) << c.id;
        composer.commitSuggestion(at);
        EXPECT_TRUE(c.done()) << c.id;
        EXPECT_TRUE(composer.draft().isEmpty()) << c.id;
    }
}

// A skill whose tool needs a connected workspace is not offered while none is connected (it
// would come back without its tool); a skill without a tool always is.
TEST_F(Commands, TheSlashListOffersOnlySkillsTheAnsweringAgentCanRun) {
    type(QStringLiteral("/daily"));
    // Skill rows carry the prefix "skill-" before the catalog id, while the store's pending skill
    // is the bare id.
    EXPECT_EQ(rowOf("skill-daily-digest"), -1);
    type(QStringLiteral("/draft"));
    EXPECT_GE(rowOf("skill-draft-reply"), 0);

    // Cut to six after the skills left out.
    type(QStringLiteral("/"));
    // If the list were cut first, each left-out skill among the first six would leave a gap and
    // fewer than six rows would remain.
    EXPECT_EQ(composer.suggestionCount(), 6);
}

// The commands that open another surface set the store's presentation (attaching asks the
// composer's picker: ComposerTyping).
TEST_F(Commands, SurfaceCommandsOpenTheirSurfacesInTheStore) {
    // Calls the store anew at each use, so a predicate sees the presentation as it is after the
    // commit and not as it was when the cases were built.
    const auto& shown = [&] { return store->secondaryPresentation(); };
    struct Case {
        const char* query;
        const char* id;
        std::function<bool()> done;
    };
    const std::vector<Case> cases = {
        {"/settings", "settings",
         [&] { return shown().isSettingsPresented && !shown().settingsRequestedSection; }},
        {"/connectors", "connectors",
         [&] {
             return shown().isSettingsPresented && shown().settingsRequestedSection == "Connectors";
         }},
        {"/create", "create-agent", [&] { return shown().isAgentDirectoryPresented; }},
        {"/directory", "agents", [&] { return shown().isAgentDirectoryPresented; }},
        {"/invite", "invite",
         [&] { return shown().isPeoplePresented && shown().isInvitePresented; }},
        {"/marketplace", "marketplace", [&] { return shown().isMarketplacePresented; }},
        {"/people", "people", [&] { return shown().isPeoplePresented; }},
    };
    for (const auto& c : cases) {
        // Several cases check the same flag: settings and connectors, create-agent and agents,
        // invite and people. Closing every overlay first keeps a flag left by one case from
        // passing the next.
        for (auto overlay :
             {WorkspaceOverlay::settings, WorkspaceOverlay::people, WorkspaceOverlay::invite,
              WorkspaceOverlay::marketplace, WorkspaceOverlay::agentDirectory})
            store->setOverlayPresented(overlay, false);
        // The section is stored apart from the overlays and outlasts them, so it is cleared
        // separately. The connectors case would otherwise start with whatever an earlier case had
        // asked for.
        store->setSettingsRequestedSection(std::nullopt);
        type(QString::fromUtf8(c.query));
        const int at = rowOf(c.id);
        ASSERT_GE(at, 0) << c.id;
        composer.commitSuggestion(at);
        EXPECT_TRUE(c.done()) << c.id;
        EXPECT_TRUE(composer.draft().isEmpty()) << c.id;
    }
    // Looks at the toast left after the last command. No toast at all counts as a pass, since the
    // search then runs on an empty string.
    EXPECT_EQ(store->toastMessage().value_or("").find("isn't available"), std::string::npos);
}

TEST_F(Commands, ASkillChipSendsItsTitleAndIdAndIsRemovedWithTheArmedSkill) {
    // The first catalog skill must be one that can be offered without a connected workspace, or no
    // row is found below.
    const auto& skill = SkillCatalog::all().front();
    type(QStringLiteral("/") + QString::fromStdString(skill.name.substr(0, 5)));
    const int row = rowOf(("skill-" + skill.id).c_str());
    ASSERT_GE(row, 0);
    composer.commitSuggestion(row);
    ASSERT_TRUE(composer.showsSkillChip());
    EXPECT_EQ(store->pendingSkillID(), std::nullopt) << "sending passes the skill, not the list";
    EXPECT_EQ(composer.skillTitle(), QString::fromStdString(skill.name));
    EXPECT_EQ(composer.skillRemoveLabel(), QStringLiteral("Remove ") + composer.skillTitle());
    EXPECT_TRUE(composer.canSend()) << "a skill alone can be sent";

    const auto channel = *store->selectedChannelID();
    ASSERT_TRUE(composer.send());
    // The commit removed the typed query, so the message has no text of its own and carries the
    // skill's title.
    EXPECT_EQ(store->messages(channel).back().text, skill.name);
    EXPECT_FALSE(composer.showsSkillChip());

    // A skill armed elsewhere is adopted with the focus, and nothing said; removing the chip
    // disarms it.
    store->setPendingSkillID(std::nullopt);
    QSignalSpy focus(&composer, &ComposerViewModel::focusRequested);
    // Arms the skill through the store, with nothing typed in the composer. The chip has to follow
    // the store's change, and the focus is asked for exactly once.
    store->setPendingSkillID(skill.id);
    EXPECT_TRUE(composer.showsSkillChip());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_TRUE(composer.focusAnnouncement().isEmpty());
    composer.removeSkill();
    EXPECT_FALSE(composer.showsSkillChip());
    EXPECT_EQ(store->pendingSkillID(), std::nullopt);

    // An unknown id, and a skill whose tool the answering agent cannot reach, are ignored; the
    // store keeps the id.
    for (const char* id : {"no-such-skill", "daily-digest"}) {
        store->setPendingSkillID(id);
        EXPECT_FALSE(composer.showsSkillChip()) << id;
        EXPECT_EQ(store->pendingSkillID(), id);
    }
}

TEST_F(Commands, TheToolbarInsertsATriggerAtAWordStart) {
    struct Case {
        QString draft;
        int caret;
        QString symbol;
        QString expected;
        int caretAfter;
    };
    // A space is added only when the caret follows a letter. "hi" with the caret at 2 becomes "hi
    // @" and ends at 4, while "hi " needs only the symbol. In "hello" with the caret at 3, the
    // space and the slash go in before "lo", so the caret ends at 5, right after the slash.
    for (const auto& c : {Case{"hi", 2, "@", "hi @", 4}, Case{"hi ", 3, "@", "hi @", 4},
                          Case{"", 0, "/", "/", 1}, Case{"hello", 3, "/", "hel /lo", 5}}) {
        composer.setDraft(c.draft);
        composer.setCaretPosition(c.caret);
        composer.insertTrigger(c.symbol);
        EXPECT_EQ(composer.draft(), c.expected);
        EXPECT_EQ(composer.caretPosition(), c.caretAfter);
        EXPECT_TRUE(composer.showsSuggestions()) << c.expected.toStdString();
    }
    // A click outside closes them while the symbol stays.
    composer.dismissSuggestions();
    EXPECT_FALSE(composer.showsSuggestions());
}

// The coordinator is offered under the product's name and found by that name or its role only,
// never by the name its messages carry.
TEST_F(Commands, TheCoordinatorIsFoundOnlyUnderTheProductsName) {
    const QString coordinator = QString::fromStdString(ChiefOfStaffIdentity::stableID().uuidString());
    // Matches by the row's id, so the check does not depend on the name under which the
    // coordinator is displayed.
    const auto offersCoordinator = [&] {
        return std::ranges::any_of(composer.suggestionRows().rows(),
                                   [&](const ComposerSuggestionRow& r) { return r.id == coordinator; });
    };
    type(QStringLiteral("@Vel"));
    ASSERT_TRUE(offersCoordinator());
    EXPECT_EQ(composer.suggestionRows().at(0).name, QStringLiteral("Velnor"));
    type(QStringLiteral("@Solin"));
    EXPECT_FALSE(offersCoordinator());
}

TEST_F(Commands, TheApprovalMenuSetsTheSharedModeOnlyWhenItChanges) {
    ToolApprovalModeController approval;
    composer.setApprovalMode(&approval);
    QSignalSpy changed(&approval, &ToolApprovalModeController::modeChanged);
    // Passes the current mode back in, so choosing the entry already selected must emit nothing,
    // whichever mode the controller starts with.
    composer.chooseApprovalMode(approval.modeName());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(composer.approvalFullAccess());
    composer.chooseApprovalMode(QStringLiteral("fullAccess"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(composer.approvalFullAccess());
}

// Voice input captures nothing: offered only where the workspace has it, and then unavailable
// with why; nothing about it changes as the workspace opens it, and a send leaves it alone.
TEST_F(Commands, VoiceIsShownWhereOfferedAndStaysUnavailable) {
    EXPECT_FALSE(composer.showsVoiceButton()) << "not offered until the workspace has it";
    QSignalSpy voice(&composer, &ComposerViewModel::voiceChanged);
    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::voiceCapture] = FeatureAvailability::available();
    // The composer was built before this snapshot, so the button can only appear if the composer
    // follows the store's capabilities while running.
    store->setCapabilities(snapshot);
    EXPECT_TRUE(composer.showsVoiceButton());
    EXPECT_GE(voice.count(), 1);
    EXPECT_FALSE(composer.voiceAvailable());
    EXPECT_EQ(composer.voiceHelp(),
              QStringLiteral("Voice input: Not available yet. This part of Velnor isn't "
                             "finished. Nothing is stored yet."));
    // Looks the method up in the meta-object, which is what QML can call. A result of -1 means the
    // view has no such method to invoke.
    EXPECT_EQ(composer.metaObject()->indexOfMethod("toggleVoice()"), -1)
        << "nothing to turn on, so nothing asks for the microphone";
}

// Taken as the editor first appears; a later appearance keeps the draft typed since.
TEST_F(Commands, TheLaunchArgumentPrefillsTheDraftOnce) {
    // The flag is the last argument and has no value after it, so there is nothing to prefill and
    // the draft stays empty.
    composer.setLaunchArguments({"velnor", "--qa-compose"});
    composer.editorAppeared();
    EXPECT_TRUE(composer.draft().isEmpty());

    // The composer above has already had its first appearance, so the real prefill is tried on a
    // fresh one over the same store.
    ComposerViewModel later{store};
    // The flag is given twice and the first value wins: the draft becomes "Hello team", with the
    // caret at its end, position 10, and "second" is ignored.
    later.setLaunchArguments({"velnor", "--qa-compose", "Hello team", "--qa-compose", "second"});
    EXPECT_TRUE(later.draft().isEmpty()) << "not before the editor appears";
    later.editorAppeared();
    EXPECT_EQ(later.draft(), QStringLiteral("Hello team"));
    EXPECT_EQ(later.caretPosition(), 10);
    later.setDraft(QStringLiteral("Hello team, typed on"));
    later.editorAppeared();
    EXPECT_EQ(later.draft(), QStringLiteral("Hello team, typed on"));
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Files chosen for the message wait for it, each once: the store says what it added; the picked
// image may be previewed.
TEST_F(Commands, PickedFilesWaitForTheMessageOnceEach) {
    // The folder and its files are deleted when this goes out of scope, so it has to live as long
    // as the composer works with the paths.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shot = folder.filePath(QStringLiteral("shot.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(shot));
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates the file, and the temporary closes it again at the end of the
    // statement. An empty file is enough, as only its name and kind are checked.
    QFile(notes).open(QIODevice::WriteOnly);

    composer.addAttachmentFiles({QUrl::fromLocalFile(shot), QUrl::fromLocalFile(notes)});
    ASSERT_EQ(composer.pendingAttachmentCount(), 2);
    EXPECT_EQ(store->toastMessage(), "Added 2 attachments");
    // Attached once the two files are in, so it watches the repeated add, the removal and the
    // clearing on send.
    QAbstractItemModelTester attachmentsTester(
        composer.attachments(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A copy of the rows, so the id of the second one can still be used for the removal after the
    // model has changed.
    const auto pending = composer.attachmentRows().rows();
    EXPECT_TRUE(pending[0].isImage);
    EXPECT_EQ(pending[0].previewSource, QUrl::fromLocalFile(shot));
    EXPECT_FALSE(pending[1].isImage);
    EXPECT_EQ(pending[1].removeLabel, QStringLiteral("Remove notes.txt"));

    // Already waiting: nothing added twice.
    composer.addAttachmentFiles({QUrl::fromLocalFile(notes)});
    EXPECT_EQ(composer.pendingAttachmentCount(), 2);

    composer.removeAttachment(pending[1].id);
    EXPECT_EQ(composer.pendingAttachmentCount(), 1);
    ASSERT_TRUE(composer.canSend()) << "an attachment alone can be sent";
    ASSERT_TRUE(composer.send());
    EXPECT_EQ(composer.pendingAttachmentCount(), 0);
    const auto& sent = store->messages(*store->selectedChannelID()).back();
    // The text file was removed before sending, so the message carries the image alone.
    ASSERT_EQ(sent.attachments.size(), 1u);
    EXPECT_EQ(sent.attachments[0].name, "shot.png");
}

}  // namespace
}  // namespace velnor
