// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <algorithm>

#include "core/models/skill_catalog.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// Walks the visual tree depth first, the item itself before its children, and returns the first
// match or nullptr when the name is nowhere below. It dereferences `item` at once, so the caller
// must pass a live item. With repeated names, as in a list of messages, the earliest in child
// order wins; `collect` below is for those.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name)
        return item;
    for (auto* child : item->childItems())
        if (auto* found = findItem(child, name))
            return found;
    return nullptr;
}

// Shows `conversation` in a real window of the appearance `mode` until `ready` holds, and keeps
// the picture under renders/ for a person to look at.
QImage render(ConversationViewModel& conversation, const QString& mode, const QString& name,
              const std::function<bool(QQuickItem*)>& ready) {
    // The fonts are loaded before the view lays out text, so pictures and measured widths and
    // heights come from the same faces.
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(mode);
    // Declared after the appearance and before the view, because locals are destroyed in reverse:
    // the view goes first, then the engine, then the appearance that the theme was attached with.
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    // Lives outside the block so that the grabbed picture outlives the window it was taken from.
    QImage image;
    {
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(mode == QStringLiteral("dark") ? QColor(0x1f, 0x1f, 0x22)
                                                     : QColor(0xf2, 0xf2, 0xf4));
        // Must come before setSource, which creates the root object and gives it these values. The
        // view model goes in by pointer, so it has to outlive the view; the block above ends the
        // view before this function returns to the owner.
        view.setInitialProperties({{"conversation", QVariant::fromValue(&conversation)}});
        // With SizeRootObjectToView the root item takes this size. The start notice test below
        // computes its column edges from the width of 1100, so a change here changes the numbers
        // there.
        view.resize(1100, 820);
        view.setSource(QUrl(
            QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/ChannelConversationView.qml")));
        // A failure to load the QML, to expose the window or to become ready gives a null image,
        // which callers detect with isNull().
        if (view.status() != QQuickView::Ready)
            return {};
        view.show();
        // The window has to be exposed before the scene is drawn. After that `ready` is polled for
        // up to 10 seconds while events run, so it may be called many times before it holds: it
        // must cope with items not created yet and start its own counts afresh on each call. It is
        // not called again once it has returned true.
        if (!QTest::qWaitForWindowExposed(&view) ||
            !QTest::qWaitFor([&] { return ready(view.rootObject()); }, 10000))
            return {};
        // Gives layout and painting still pending when the condition first held another 50 ms of
        // event handling before the grab.
        QTest::qWait(50);
        image = view.grabWindow();
    }
    // The path is relative to the working directory. Whether the picture could be written does not
    // affect the result, since callers judge the returned image.
    QDir().mkpath(QStringLiteral("renders"));
    image.save(QStringLiteral("renders/conversation-%1-%2.png").arg(name, mode));
    return image;
}

// The store works with the executor, its clock and the date provider, so those are declared before
// it and are destroyed after it. A test that builds a view model on the store declares it after
// the Scene, which makes the view model go first.
struct Scene {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{testing_workspace::kReference};
    std::shared_ptr<WorkspaceStore> store;

    explicit Scene(EnvironmentPolicy policy) {
        // The manual clock starts at the same moment the date provider reports, and does so before
        // the store exists, so timers and message dates begin from one instant.
        executor.clock().setNow(testing_workspace::kReference);
        store = WorkspaceStore::create({
            .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = std::move(policy),
            .initialSurface = WorkspaceSurface::workspace,
            .toastDuration = WorkspaceStore::kToastDuration,
            .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
            .clock = executor.clock(),
        });
    }
};

TEST(ConversationRender, AStructuredAnswerAndMentionChipsInLightAndDark) {
    for (const auto& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // A new Scene for each mode: the dark picture does not inherit the messages or the
        // attachments of the light one.
        Scene scene(testing_workspace::qaPolicy());
        ConversationViewModel conversation(scene.store);
        // A picked image and a file go with the message.
        QTemporaryDir folder;
        // Both files sit in the temporary folder, which is deleted when `folder` goes out of scope
        // at the end of the iteration, after the picture has been taken.
        const QString shot = folder.filePath(QStringLiteral("launch-board.png"));
        QImage picture(480, 300, QImage::Format_RGB32);
        picture.fill(QColor(0x4d, 0x80, 0xf2));
        ASSERT_TRUE(picture.save(shot));
        const QString notes = folder.filePath(QStringLiteral("notes.txt"));
        // Opening a temporary QFile for writing creates an empty file, and its destructor closes
        // it at the end of the statement. The composer is then given a path that exists.
        QFile(notes).open(QIODevice::WriteOnly);
        conversation.composer()->addAttachmentFiles(
            {QUrl::fromLocalFile(shot), QUrl::fromLocalFile(notes)});
        ASSERT_TRUE(scene.store->sendMessage("@Soline a structured recap please, <b>short</b>",
                                             {{ChiefOfStaffIdentity::stableID(), "Soline"}}));
        // Moves manual time, not real time, so that the stub reply comes due and the structured
        // answer is in the store before the view is built.
        scene.executor.advance(2s);
        const QImage image =
            render(conversation, mode, QStringLiteral("structured"), [](QQuickItem* root) {
                // Two conditions are needed: a title block shows that the structured answer has
                // been laid out, and atYEnd that the list has come to its end, where that answer
                // is. The search for the block starts from the list, so an item of that name
                // elsewhere would not count.
                auto* list = findItem(root, QStringLiteral("conversation-list"));
                return list && findItem(list, QStringLiteral("block-title")) &&
                       list->property("atYEnd").toBool();
            });
        ASSERT_FALSE(image.isNull()) << mode.toStdString();
    }
}

// Like `findItem`, but gathers all matches in tree order and goes on below a match too. It appends
// without clearing, so a caller that polls has to empty or recreate the list each time.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name)
        found.append(item);
    for (auto* child : item->childItems())
        collect(child, name, found);
}

// A strong run of a structured answer is drawn semibold: as wide as the same words in the
// semibold face, and wider than them at the regular weight.
TEST(ConversationRender, AStrongRunOfAStructuredAnswerIsDrawnSemibold) {
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickView view(&engine, nullptr);
    const QString words = QStringLiteral("Budget review ahead of the launch");
    // QString::arg replaces both %1, so the text is the same words twice: a first line between **
    // marks and a second line without them. Having both in one view gives the two widths the same
    // family and size.
    view.setInitialProperties({{"text", QStringLiteral("**%1**\n%1").arg(words)}, {"width", 600}});
    view.setSource(
        QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/StructuredMarkdownBody.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.resize(640, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QList<QQuickItem*> paragraphs;
    // `collect` appends, hence the clear on each poll; without it the size would grow past 2 when
    // the first poll found fewer paragraphs.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        paragraphs.clear();
        collect(view.rootObject(), QStringLiteral("block-paragraph"), paragraphs);
        return paragraphs.size() == 2;
    }));
    // implicitWidth is the natural width of the text, whatever width the item is given. Index 0 is
    // the line with the marks and index 1 the plain one, following their order in the text.
    const qreal strong = paragraphs[0]->implicitWidth();
    const qreal regular = paragraphs[1]->implicitWidth();
    // Starts from the font the plain paragraph really uses and changes the weight alone, so the
    // expected width differs from the regular one by weight and nothing else.
    QFont semibold = paragraphs[1]->property("font").value<QFont>();
    semibold.setWeight(QFont::DemiBold);
    const qreal expected = QFontMetricsF(semibold).horizontalAdvance(words);
    // The two checks work together: the margin of 2 rules out a run left at the regular weight,
    // and the closeness to the semibold width rules out another heavier weight with a different
    // width.
    EXPECT_GT(strong, regular + 2) << strong << " " << regular;
    EXPECT_NEAR(strong, expected, 1.5);
    view.grabWindow().save(QStringLiteral("renders/structured-strong-run.png"));
}

// The bottom edge (exclusive) of the ink drawn in `region` of `image` over a light ground: the
// lowest row at least half as dark as the darkest there; -1 with no ink.
int inkBottom(const QImage& image, const QRect& region) {
    // Darkness runs from 0 for white to 255 for black, so a light ground contributes little and
    // ink stands out whatever its hue.
    const auto darkness = [&](int x, int y) { return 255 - qGray(image.pixel(x, y)); };
    // Clipping keeps pixel() inside the image. A region wholly outside becomes empty, the loops do
    // not run, `darkest` stays 0 and the result is -1.
    const QRect within = region.intersected(image.rect());
    int darkest = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            darkest = std::max(darkest, darkness(x, y));
    // Below 40 the region is taken as bare ground, so slight shading is not mistaken for a glyph.
    if (darkest < 40)
        return -1;
    // Scans upward and stops at the first row dark enough, which skips faint antialiasing under a
    // letter. With a darkest value of 200 a pixel of 100 counts and one of 99 does not; if row 29
    // is the first to pass, the result is 30.
    for (int y = within.bottom(); y >= within.top(); --y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (darkness(x, y) * 2 >= darkest)
                return y + 1;
    return -1;
}

// A numbered point's marker stands on the baseline of the point's first line, and a bullet's dot
// 7 points down that line as the line stands (its baseline less the face's ascent): both read
// from the drawn glyphs of letters that sit on the baseline.
TEST(ConversationRender, ListMarkersStandOnTheFirstLineOfTheirText) {
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickView view(&engine, nullptr);
    // `inkBottom` measures darkness against a light ground, so the window is white.
    view.setColor(Qt::white);
    // A capital H has flat feet and no descender, so its lowest ink row marks the baseline. Words
    // with descenders may follow because the measured region is no wider than the three letters.
    view.setInitialProperties(
        {{"text", QStringLiteral("1. HHH the review\n- HHH the budget")}, {"width", 600}});
    view.setSource(
        QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/conversation/StructuredMarkdownBody.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.resize(640, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem* root = view.rootObject();
    // The bullet is the second block of the text, so the first point is expected to be there as
    // well once it is found. The assertion on the four pointers below confirms that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(root, QStringLiteral("block-bullet")); }));
    auto* numbered = findItem(root, QStringLiteral("block-numbered"));
    auto* marker = findItem(root, QStringLiteral("numbered-marker"));
    auto* bullet = findItem(root, QStringLiteral("block-bullet"));
    auto* dot = findItem(root, QStringLiteral("bullet-dot"));
    ASSERT_TRUE(numbered && marker && bullet && dot);
    const QImage image = view.grabWindow();
    image.save(QStringLiteral("renders/structured-list-markers.png"));
    // At a ratio of 1 an item's scene coordinates are also pixel coordinates in the image. At any
    // other ratio the rectangles below would read the wrong pixels.
    ASSERT_EQ(image.devicePixelRatio(), 1.0);
    // toAlignedRect rounds outward to the smallest whole rectangle that holds the item, so
    // fractional edges do not cut off ink.
    const auto box = [&](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    };
    // The numbered point's font also serves to measure the bullet, which relies on both kinds of
    // point using one face.
    const QFont font = numbered->property("font").value<QFont>();
    const int letters = qCeil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("HHH")));
    // The first line only: from the top of the item to one line down.
    const auto firstLine = [&](QQuickItem* item, int width) {
        const QRect b = box(item);
        return QRect(b.left(), b.top(), width, qCeil(QFontMetricsF(font).lineSpacing() + 3));
    };

    const QRect markerBox = box(marker);
    // The region starts 8 above the text item and is 40 tall, so a marker set too high or too low
    // is still found and shows up as a different baseline. Its width is that of the drawn content,
    // not of the marker item.
    const int markerBaseline =
        inkBottom(image, QRect(markerBox.left(), box(numbered).top() - 8,
                               qCeil(marker->property("contentWidth").toReal()), 40));
    const int textBaseline = inkBottom(image, firstLine(numbered, letters));
    // `inkBottom` gives -1 for no ink. Without these two checks a missing marker and a missing
    // text would both be -1 and compare equal.
    ASSERT_GT(markerBaseline, 0);
    ASSERT_GT(textBaseline, 0);
    EXPECT_EQ(markerBaseline, textBaseline);

    const int bulletBaseline = inkBottom(image, firstLine(bullet, letters));
    ASSERT_GT(bulletBaseline, 0);
    // The exclusive ink bottom is the y of the baseline, and subtracting the ascent gives the top
    // of the line. For example, a baseline at 30 with an ascent of 15 puts the line top at 15 and
    // the dot at 22. The tolerance of 1 allows for a whole pixel row being compared with a
    // fractional ascent.
    const qreal lineTop = bulletBaseline - QFontMetricsF(font).ascent();
    EXPECT_NEAR(dot->mapToScene(QPointF(0, 0)).y() - lineTop, 7, 1.0);
}

TEST(ConversationRender, AMessageWithAMentionKeepsItsLinesAsThePlainOneDoes) {
    Scene scene(testing_workspace::qaPolicy());
    ConversationViewModel conversation(scene.store);
    // The two messages have the same three-line shape, and the mention makes the second one rich
    // text, so a difference in height points to lost or added line breaks.
    ASSERT_TRUE(scene.store->sendMessage("plain list:\n- item one\n- item two"));
    ASSERT_TRUE(scene.store->sendMessage("@Soline list:\n- item one\n- item two",
                                         {{ChiefOfStaffIdentity::stableID(), "Soline"}}));
    QQuickItem* plain = nullptr;
    QQuickItem* mentioned = nullptr;
    const auto drawn = [&](QQuickItem* root) {
        QList<QQuickItem*> bodies;
        collect(root, QStringLiteral("message-body"), bodies);
        // Bodies are told apart by their text. The plain one can be matched from its start, while
        // the other opens with markup, so there the name is looked for anywhere.
        for (auto* body : bodies) {
            const auto text = body->property("text").toString();
            if (text.startsWith(QStringLiteral("plain list")))
                plain = body;
            else if (text.contains(QStringLiteral("@Soline")))
                mentioned = body;
        }
        // Until both bodies exist and the rich one has been laid out, the poll goes on; a
        // lineCount that is missing reads as 0. The expectations below run on the one call that
        // then returns true, so a failure is reported once.
        if (!plain || !mentioned || mentioned->property("lineCount").toInt() < 1)
            return false;
        // Rich text counts its lines by paragraph: the same height as the plain one's three
        // lines is what shows its line breaks kept.
        EXPECT_EQ(plain->property("lineCount").toInt(), 3);
        EXPECT_EQ(mentioned->height(), plain->height());
        // The chip: medium weight, the accent ink on the accent fill, as rich text.
        const QString shown = mentioned->property("text").toString();
        EXPECT_TRUE(shown.contains(QStringLiteral("font-weight:500"))) << shown.toStdString();
        // The model leaves <ink> and <fill> in its styled text as places for colours. Either one
        // still present here would mean that the view had not put the theme's colours in.
        EXPECT_FALSE(shown.contains(QStringLiteral("<ink>")) ||
                     shown.contains(QStringLiteral("<fill>")));
        EXPECT_EQ(mentioned->property("textFormat").toInt(), Qt::RichText);
        return true;
    };
    ASSERT_FALSE(
        render(conversation, QStringLiteral("light"), QStringLiteral("mention-lines"), drawn)
            .isNull());
}

// The bodies of a plain answer, the signed-in person's message and a prompt keep 3 points
// between their lines over the face's own line height.
TEST(ConversationRender, MessageBodiesSpaceTheirLinesByThreePoints) {
    Scene scene(testing_workspace::qaPolicy());
    ConversationViewModel conversation(scene.store);
    const auto channel = scene.store->addChannel("spacing");
    const auto lines = std::string("first line of the body\nsecond line of the body");
    ASSERT_TRUE(scene.store->sendMessage(lines));
    // Together with the message sent above this makes three bodies of the same text in one
    // channel, which is the count the predicate waits for.
    for (const auto kind : {WorkspaceMessage::Kind::message, WorkspaceMessage::Kind::prompt}) {
        WorkspaceMessage m;
        m.id = Uuid::random();
        m.channelID = channel.id;
        m.kind = kind;
        m.timestamp = testing_workspace::kReference;
        m.text = lines;
        ASSERT_TRUE(scene.store->insertMessage(m));
    }
    // Kept outside the predicate so that the failure message at the end can print it, and reset on
    // each call so that bodies counted in an earlier poll are not added again.
    int measured = 0;
    const auto drawn = [&](QQuickItem* root) {
        QList<QQuickItem*> bodies;
        collect(root, QStringLiteral("message-body"), bodies);
        measured = 0;
        for (auto* body : bodies) {
            // Hidden bodies and those of other messages are passed over, as they would upset the
            // count of three.
            if (!body->isVisible() || !body->property("text").toString().startsWith("first line"))
                continue;
            // The agent's body is a column of settled pieces and its open tail.
            QList<QQuickItem*> texts;
            // An item with a lineCount is itself the text. One without it is a container, and its
            // visible children that have a lineCount are taken as its pieces. property() returns
            // an invalid QVariant for a name the item lacks.
            if (body->property("lineCount").isValid())
                texts.append(body);
            else
                for (auto* child : body->childItems())
                    if (child->isVisible() && child->property("lineCount").isValid())
                        texts.append(child);
            int lineCount = 0;
            qreal height = 0;
            QFont font;
            for (auto* text : texts) {
                lineCount += text->property("lineCount").toInt();
                // Padding is taken off so that the sum holds lines alone. One piece of two lines
                // and two pieces of one line each come to the same total.
                height += text->height() - text->property("topPadding").toReal() -
                          text->property("bottomPadding").toReal();
                font = text->property("font").value<QFont>();
            }
            // A count other than 2 means that the body is not laid out in full yet, so the poll
            // ends here and is tried again.
            if (lineCount != 2)
                return false;
            // Both lines carry the extra 3, the last one too: with a line spacing of 17 the height
            // is 2 * (17 + 3) = 40. On failure the class name of the parent tells which kind of
            // body was wrong.
            EXPECT_NEAR(height, 2 * (QFontMetricsF(font).lineSpacing() + 3), 0.2)
                << body->parentItem()->metaObject()->className();
            ++measured;
        }
        return measured == 3;
    };
    ASSERT_FALSE(
        render(conversation, QStringLiteral("light"), QStringLiteral("line-spacing"), drawn)
            .isNull())
        << measured;
}

TEST(ConversationRender, TheComposerWithItsCommandsSkillChipAndApprovalChip) {
    for (const auto& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Scene scene(testing_workspace::qaPolicy());
        ConversationViewModel conversation(scene.store);
        ToolApprovalModeController approval;
        approval.setModeName(QStringLiteral("fullAccess"));
        auto* composer = conversation.composer();
        composer->setApprovalMode(&approval);
        // The skill is put into the store, not the composer; the chip for it comes from that
        // shared state. The catalogue must have at least one entry, since front() is taken without
        // a check.
        scene.store->setPendingSkillID(SkillCatalog::all().front().id);
        composer->setDraft(QStringLiteral("Summarise it and /sh"));
        // The command being typed is at the end of the draft, so the caret goes there. The draft
        // has to be set first, because the position is computed from its length.
        composer->setCaretPosition(static_cast<int>(composer->draft().size()));
        // Checked on the view model before anything is drawn, which separates a fault in the
        // suggestions from one in the QML that shows them.
        ASSERT_TRUE(composer->showsSuggestions());
        ASSERT_FALSE(
            render(conversation, mode, QStringLiteral("composer-commands"), [](QQuickItem* root) {
                auto* popover = findItem(root, QStringLiteral("composer-suggestions"));
                return popover && popover->isVisible();
            }).isNull());
    }
}

TEST(ConversationRender, TheNoticesOfAConversationThatCannotGoOn) {
    // No channel: the reason stands in for the list. Then a channel where no agent can answer.
    Scene scene({RuntimeDataMode::production("prod"), false});
    ConversationViewModel conversation(scene.store);
    ASSERT_TRUE(conversation.showsStartNotice());
    ASSERT_FALSE(render(conversation, QStringLiteral("light"), QStringLiteral("no-channel"),
                        [](QQuickItem* root) {
                            auto* notice = findItem(root, QStringLiteral("start-state-notice"));
                            auto* reason = findItem(root, QStringLiteral("start-state-reason"));
                            // The notice item can exist while hidden, so its visibility is part of
                            // the condition.
                            if (!notice || !notice->isVisible() || !reason)
                                return false;
                            // In the list's column, 22 in from either side: at 1100 wide the
                            // column is 878 wide, centred and moved 46 to the left, so it runs
                            // from 65 to 943 and the notice from 87 to 921.
                            const QRectF box =
                                reason->mapRectToItem(root, QRectF(0, 0, reason->width(),
                                                                   reason->height()));
                            // The width is checked first because the other two numbers follow from
                            // it: (1100 - 878) / 2 is 111, less 46 is 65, plus 22 is 87.
                            // QRectF::right() is left plus width, with no pixel subtracted as in
                            // QRect, so it can be compared with 921 directly.
                            EXPECT_DOUBLE_EQ(root->width(), 1100);
                            EXPECT_DOUBLE_EQ(box.left(), 87);
                            EXPECT_DOUBLE_EQ(box.right(), 921);
                            return true;
                        })
                     .isNull());
    // The same view model is kept while the store changes under it, so this also covers the move
    // from the start notice to the runtime notice.
    scene.store->addChannel("launch");
    ASSERT_TRUE(scene.store->sendMessage("Is anyone there?"));
    ASSERT_TRUE(conversation.showsRuntimeNotice());
    ASSERT_FALSE(render(conversation, QStringLiteral("dark"), QStringLiteral("runtime-notice"),
                        [](QQuickItem* root) {
                            auto* notice = findItem(root, QStringLiteral("runtime-notice"));
                            return notice && notice->isVisible();
                        })
                     .isNull());
}

}  // namespace
}  // namespace velnor
