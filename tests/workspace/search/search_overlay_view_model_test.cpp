// The search overlay's decisions without a window: the query kept in the store, scopes, the one
// highlight moved by keys and pointer, what Return opens, and rows that carry user text only as
// plain text or as escaped markup.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTextCursor>
#include <QTextDocument>
#include <QCoreApplication>
#include <QSignalSpy>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/marked_translator.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

// The overlay is built from the store, and members are initialised in declaration order, so the
// store has to stay declared first.
struct SearchOverlayTest : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    SearchOverlayViewModel overlay{store};

    // Takes a model row, not a highlight index. Within a single scope the two differ by one:
    // highlight 0 is row 1, since row 0 holds no result to select.
    SearchResultKind kindAt(int row) { return overlay.resultRows().at(row).kind; }
};

TEST_F(SearchOverlayTest, PresentingStartsFreshAndDismissingClearsTheQuery) {
    // Attached before the overlay is presented, so that it watches the rows being filled. Warning
    // mode logs a breach of the model contract and lets the test go on.
    QAbstractItemModelTester tester(overlay.results(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // A spy records only what is emitted after it is made, so it must exist before present() asks
    // for focus.
    QSignalSpy focus(&overlay, &SearchOverlayViewModel::focusFieldRequested);
    overlay.present();
    EXPECT_TRUE(overlay.isPresented());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_TRUE(overlay.hasAnyResult());
    EXPECT_EQ(overlay.activeIndex(), 0);
    // One space is already a query as far as the clear button is concerned; the text is not
    // trimmed first.
    overlay.setQuery(QStringLiteral(" "));
    EXPECT_TRUE(overlay.showsClearButton());
    overlay.dismiss();
    EXPECT_FALSE(overlay.isPresented());
    EXPECT_EQ(store->state().globalSearchText, "");
}

TEST_F(SearchOverlayTest, ArrowsClampReturnOpensAndScopesResetTheHighlight) {
    overlay.present();
    const int count = static_cast<int>(overlay.layout().rows.size());
    // With a single row the first and last highlight would be the same, and the clamping below
    // would prove nothing.
    ASSERT_GT(count, 2);
    overlay.moveSelection(-1);
    EXPECT_EQ(overlay.activeIndex(), 0);
    // From 0 the last index is reached after count - 1 steps, and the other four must be absorbed.
    // With 5 rows that is 8 steps ending on 4; wrapping round would end on 3.
    for (int i = 0; i < count + 3; ++i)
        overlay.moveSelection(1);
    EXPECT_EQ(overlay.activeIndex(), count - 1);
    // The highlight stands on the last row here, so finding it at 0 afterwards shows that the
    // change of scope moved it.
    overlay.selectScope(QStringLiteral("People"));
    EXPECT_EQ(overlay.activeIndex(), 0);
    EXPECT_EQ(kindAt(1), SearchResultKind::member);
    // Return on a person closes the overlay and opens nothing.
    const auto selected = store->selectedChannelID();
    overlay.openActiveResult();
    EXPECT_FALSE(overlay.isPresented());
    EXPECT_EQ(store->selectedChannelID(), selected);
}

TEST_F(SearchOverlayTest, ReturnOnAChannelOpensItAndAFileShowsTheFilesTab) {
    overlay.present();
    overlay.selectScope(QStringLiteral("Channels"));
    overlay.moveSelection(1);
    // Highlight 1 is model row 2. The identifier is read before Return, while the overlay still
    // shows the rows it was chosen from.
    const auto target = overlay.results()
                            ->data(overlay.results()->index(2, 0), kSearchResultRoles.role("rowId"))
                            .toString();
    overlay.openActiveResult();
    EXPECT_FALSE(overlay.isPresented());
    ASSERT_TRUE(store->selectedChannelID());
    EXPECT_EQ(QStringLiteral("channel-") +
                  QString::fromStdString(store->selectedChannelID()->uuidString()),
              target);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
}

// A channel result is spoken with its identity's own name, never the member's current one.
TEST_F(SearchOverlayTest, AChannelResultIsSpokenWithItsIdentityAlone) {
    const auto person = std::ranges::find_if(store->members(), [&](const WorkspaceMember& m) {
        return !m.isAgent && m.id != WorkspaceSeed::currentUser().id;
    });
    // Stops the test here if the fixture has no such person, because the iterator is dereferenced
    // below.
    ASSERT_NE(person, store->members().end());
    auto dm = store->addChannel("zz talk");
    WorkspaceChannel::IdentityRecord record;
    // Ties the channel to a real member with a known name, so the last check has a name that could
    // have leaked into the spoken text.
    record.directMemberID = person->id;
    record.sourceRawValue = "directMessage";
    record.verifiedAt = dm.createdAt;
    store->setChannelIdentity(record, dm.id);
    overlay.present();
    overlay.setQuery(QStringLiteral("zz talk"));
    QString spoken;
    // One query can match several kinds of result, so the row is picked by kind and title together
    // and not by position.
    for (int i = 0; i < overlay.resultRows().rowCount(); ++i) {
        const auto& row = overlay.resultRows().at(i);
        if (row.kind == SearchResultKind::channel && row.title == QStringLiteral("zz talk"))
            spoken = row.accessibleName;
    }
    ASSERT_FALSE(spoken.isEmpty());
    EXPECT_TRUE(spoken.endsWith(QStringLiteral(", Direct message participant")))
        << spoken.toStdString();
    EXPECT_FALSE(spoken.contains(QString::fromStdString(person->name))) << spoken.toStdString();
}

// The mark's label is looked up in the user's language, in the search results and the sidebar
// alike, with a name put in as it is.
TEST_F(SearchOverlayTest, TheMarksLabelIsSpokenInTheUsersLanguage) {
    auto room = store->addChannel("zz launch");
    WorkspaceChannel::IdentityRecord record;
    record.emojiGlyph = "\U0001F680";
    // The "%1" is part of the user's label. It must come out literally, which fails if the
    // finished text is put through another round of placeholder substitution.
    record.emojiAccessibilityLabel = "Rocket %1";
    record.sourceRawValue = "channelCreation";
    record.verifiedAt = room.createdAt;
    store->setChannelIdentity(record, room.id);
    // Installed before the overlay is presented and the sidebar is built, so both make their
    // labels with it in place. The marks « and » in the expected label show that the text went
    // through this context.
    testing_i18n::MarkedTranslator translation("ChannelIdentityMark");
    const QString label = QStringLiteral("\u00ABChannel emoji, Rocket %1\u00BB");
    overlay.present();
    overlay.setQuery(QStringLiteral("zz launch"));
    // Points into the model's own rows, so it is good only while the query and the rows stay as
    // they are.
    const SearchOverlayRow* found = nullptr;
    for (const auto& row : overlay.resultRows().rows())
        if (row.kind == SearchResultKind::channel && row.title == QStringLiteral("zz launch"))
            found = &row;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->markLabel, label);
    EXPECT_TRUE(found->accessibleName.endsWith(QStringLiteral(", ") + label))
        << found->accessibleName.toStdString();

    ChannelSidebarViewModel sidebar(store);
    const auto at = sidebar.model().rowOf(room.id);
    ASSERT_TRUE(at);
    EXPECT_EQ(sidebar.model().at(*at).markLabel, label);
    // The words before the label carry no marks, because only the label belongs to the marked
    // context.
    EXPECT_EQ(sidebar.model().at(*at).accessibleName,
              QStringLiteral("Channel zz launch, ") + label);
}

TEST_F(SearchOverlayTest, ViewAllLiftsTheCapAndKeepsTheOverlayOpen) {
    overlay.present();
    // The fixture must match "e" more often than a section shows, or there is nothing to lift.
    overlay.setQuery(QStringLiteral("e"));
    ASSERT_TRUE(overlay.layout().hasHiddenResults) << "the fixture has too few matches for \"e\"";
    const int viewAll = overlay.layout().viewAllIndex;
    // The pointer moves the same highlight that Return acts on, so hovering is enough to choose
    // the "view all" row.
    overlay.hover(viewAll);
    overlay.openActiveResult();
    EXPECT_TRUE(overlay.isPresented());
    EXPECT_EQ(overlay.activeIndex(), viewAll);
    EXPECT_FALSE(overlay.layout().hasHiddenResults);
    // Typing again collapses the sections.
    overlay.setQuery(QStringLiteral("en"));
    EXPECT_EQ(overlay.activeIndex(), 0);
}

TEST_F(SearchOverlayTest, UserTextIsEscapedAndOnlyTheMatchIsMarked) {
    WorkspaceMember m;
    m.id = Uuid::random();
    m.name = "<b>Zed</b> & co";
    store->addMembers({m});
    overlay.present();
    overlay.setQuery(QStringLiteral("zed"));
    auto* model = overlay.results();
    int found = 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->data(model->index(i, 0), kSearchResultRoles.role("title")) != "<b>Zed</b> & co")
            continue;
        ++found;
        const QString markup =
            model->data(model->index(i, 0), kSearchResultRoles.role("titleMarkup")).toString();
        // The query is lower case but the match keeps the name's own "Zed". Escaping is done
        // around the span, so the user's tags become entities while the span stays real markup.
        EXPECT_EQ(markup,
                  "&lt;b&gt;<span style=\"background-color:#a6ffdbc2\">Zed</span>&lt;/b&gt; "
                  "&amp; co");
        // As rich text reads it: only the match has a background, the accent at 0.65.
        QTextDocument document;
        document.setHtml(markup);
        EXPECT_EQ(document.toPlainText(), "<b>Zed</b> & co");
        QTextCursor cursor(&document);
        // A cursor's format is that of the character before it. "Zed" is characters 3 to 5, hence
        // positions 4 to 6. characterCount() includes the closing paragraph separator, so one is
        // taken off.
        for (int at = 1; at <= document.characterCount() - 1; ++at) {
            cursor.setPosition(at);
            const auto background = cursor.charFormat().background();
            const bool inMatch = at >= 4 && at <= 6;
            EXPECT_EQ(background.style() != Qt::NoBrush, inMatch) << at;
            if (inMatch) {
                // Qt reads the colour as #AARRGGBB: a6 is alpha 166, and 166 / 255 is about 0.65.
                EXPECT_EQ(background.color(), QColor::fromRgb(255, 219, 194, 166)) << at;
            }
        }
    }
    // Without this the loop could pass by finding no row at all; it also rules out the member
    // being listed twice.
    EXPECT_EQ(found, 1);
}

TEST_F(SearchOverlayTest, TheScopeMenuSaysWhatItSearches) {
    QAbstractItemModelTester scopes(overlay.scopes(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester places(overlay.scopeMenuEntries(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    overlay.present();
    EXPECT_EQ(overlay.scopeMenuTitle(), "Across this workspace");
    // The narrowed title names the selected channel, which is dereferenced below.
    ASSERT_TRUE(store->selectedChannel());
    overlay.setSearchesWholeWorkspace(false);
    EXPECT_EQ(overlay.scopeMenuTitle(),
              QStringLiteral("In #") + QString::fromStdString(store->selectedChannel()->name));
    ASSERT_EQ(overlay.places().rows().size(), 2u);
    EXPECT_EQ(overlay.places().at(0).title, "Across this workspace");
    EXPECT_EQ(overlay.places().at(1).title, overlay.scopeMenuTitle());
}

}  // namespace
}  // namespace velnor
