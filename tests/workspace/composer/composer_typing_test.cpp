// The composer typed into in a real window: every keystroke lands at the caret the editor shows,
// so the draft reads as typed, and Return sends it.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"
#define VELNOR_CORE_HEADER "core/services/agents/skill_run_gate.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QFontMetricsF>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

#include "core/models/skill_catalog.h"
#include "core/platform/concurrency/task.h"
#include "core/services/channel_sync/agent_authorship.h"
#include "core/services/runtime/agent_conversation_repository.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/drawn_face.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/services/desktop_services.h"
#include "workspace/viewmodels/composer/composer_view_model.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"

namespace velnor::testing_workspace {
namespace {

struct ComposerTyping : WorkspaceStoreFixture {};

// Types `text` key by key, as a person would.
void type(QWindow& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

// The composer's view in `window`, active, its editor focused (null when it did not load).
void showComposer(QQmlEngine& engine, QQuickWindow& window, ComposerViewModel& composer,
                  std::unique_ptr<QObject>& view, QQuickItem*& editor) {
    window.resize(640, 200);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/composer/ComposerView.qml")));
    view.reset(
        component.createWithInitialProperties({{"composer", QVariant::fromValue(&composer)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setWidth(window.width());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor = item->findChild<QQuickItem*>(QStringLiteral("composer-editor"));
    ASSERT_NE(editor, nullptr);
    editor->forceActiveFocus();
}

// An empty text file in `folder`, staged as the composer's pending attachment.
void stageNotes(ComposerViewModel& composer, const QTemporaryDir& folder) {
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    composer.addAttachmentFiles({QUrl::fromLocalFile(notes)});
}

TEST_F(ComposerTyping, KeystrokesLandAtTheCaretAndReturnSends) {
    auto store = makeStore();  // the fixture workspace, a channel selected
    ComposerViewModel composer(store);

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    type(window, "Soline, what is next?");
    EXPECT_EQ(composer.draft(), QStringLiteral("Soline, what is next?"));
    EXPECT_EQ(editor->property("text").toString(), composer.draft());
    EXPECT_EQ(composer.caretPosition(), composer.draft().size());

    // A caret moved by hand: the next keystroke goes there.
    editor->setProperty("cursorPosition", 6);
    type(window, "!");
    EXPECT_EQ(composer.draft(), QStringLiteral("Soline!, what is next?"));

    const auto before = store->messages(*store->selectedChannelID()).size();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).size(), before + 1);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).back().text, "Soline!, what is next?");
    EXPECT_TRUE(composer.draft().isEmpty());
    EXPECT_TRUE(editor->property("text").toString().isEmpty());
}

// The formats the editor's layout gives its text at `position`: the chip style, or none.
std::optional<QTextCharFormat> formatAt(QQuickItem* editor, int position) {
    auto* document = editor->property("textDocument").value<QQuickTextDocument*>();
    if (!document || !document->textDocument())
        return std::nullopt;
    const auto block = document->textDocument()->findBlock(position);
    for (const auto& range : block.layout()->formats())
        if (position - block.position() >= range.start &&
            position - block.position() < range.start + range.length)
            return range.format;
    return std::nullopt;
}

// A chosen mention takes the chip style in the editor (medium weight, the chip's ink on its
// fill), its trailing space stays plain, and the style goes with the token once an edit makes
// it part of a longer word.
TEST_F(ComposerTyping, AChosenMentionShowsAsAChipUnderItsTokenUntilItIsNoLongerAWord) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);

    type(window, "hi <b> @");
    ASSERT_TRUE(composer.showsSuggestions());
    composer.commitSuggestion(0);
    const QString draft = composer.draft();
    ASSERT_EQ(composer.mentionChipRows().rows().size(), 1u);
    const auto range = composer.mentionChipRows().at(0);
    EXPECT_EQ(range.start, 7);
    EXPECT_EQ(draft.mid(range.end), QStringLiteral(" "));
    EXPECT_EQ(editor->property("text").toString(), draft) << "the editor holds plain text";
    auto* palette = view->property("palette").value<QObject*>();
    ASSERT_NE(palette, nullptr);
    const auto chipText = palette->property("mentionChipText").value<QColor>();
    const auto chipFill = palette->property("mentionChipFill").value<QColor>();
    for (int at = range.start; at < range.end; ++at) {
        const auto chip = formatAt(editor, at);
        ASSERT_TRUE(chip.has_value()) << at;
        EXPECT_EQ(chip->fontWeight(), QFont::Medium) << at;
        EXPECT_EQ(chip->foreground().color(), chipText) << at;
        EXPECT_EQ(chip->background().color(), chipFill) << at;
    }
    EXPECT_FALSE(formatAt(editor, range.start - 1).has_value()) << "the text before is plain";
    EXPECT_FALSE(formatAt(editor, range.end).has_value()) << "the trailing space is plain";
    const QImage shot = window.grabWindow();
    if (qEnvironmentVariableIsSet("VELNOR_TEST_SHOT"))
        shot.save(qEnvironmentVariable("VELNOR_TEST_SHOT"));
    // Along the top of the line, where no glyph reaches: the token's cells are on the chip's
    // fill, the plain text's on the card.
    const auto topOf = [&](int position) {
        QRectF cell;
        QMetaObject::invokeMethod(editor, "positionToRectangle", Q_RETURN_ARG(QRectF, cell),
                                  Q_ARG(int, position));
        return editor->mapToScene(QPointF(cell.x() + 2, cell.y() + 1)).toPoint();
    };
    EXPECT_NE(shot.pixelColor(topOf(range.start + 1)), shot.pixelColor(topOf(1)))
        << "the token is drawn on the chip's fill";
    EXPECT_EQ(shot.pixelColor(topOf(range.end + 0)).name(), shot.pixelColor(topOf(1)).name())
        << "the trailing space is on the card";

    // Typing a letter right after the token makes it a longer word: no mention, no chip.
    editor->setProperty("cursorPosition", range.end);
    type(window, "x");
    EXPECT_TRUE(composer.pendingMentions().empty());
    EXPECT_EQ(composer.mentionChipRows().rowCount(), 0);
    EXPECT_FALSE(formatAt(editor, range.start).has_value());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The suggestions' titles and subtitles (the body-medium and label type) and a chosen mention's
// chip are rounded text at Medium weight: drawn from the rounded face's Medium file, wider than
// the same text in Regular. Debian serves that file as a family of its own, and Medium asked of
// the rounded family was drawn Regular.
TEST_F(ComposerTyping, SuggestionsAndMentionChipsAreDrawnFromTheMediumFace) {
    if (!testing_render::hasRoundedMediumFace())
        GTEST_SKIP() << "no Quicksand Medium face on this system; rounded Medium text is drawn "
                        "from the Regular face";
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    // Room above the composer for the suggestions, which open over it.
    window.resize(640, 440);
    qobject_cast<QQuickItem*>(view.get())->setY(240);
    auto* theme = engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    const std::string medium = testing_render::roundedMediumFace();
    const auto regularWidth = [&](const QFont& font, const QString& text) {
        return QFontMetricsF(theme->roundedFont(font.pixelSize(), QStringLiteral("regular")))
            .horizontalAdvance(text);
    };

    type(window, "hi @");
    ASSERT_TRUE(composer.showsSuggestions());
    auto* row = testing_render::itemNamed(qobject_cast<QQuickItem*>(view.get()),
                                          QStringLiteral("composer-suggestion-row"), true);
    ASSERT_NE(row, nullptr);
    const auto& first = composer.suggestionRows().at(0);
    ASSERT_FALSE(first.subtitle.isEmpty());
    int texts = 0;
    for (QQuickItem* item : testing_render::itemTree(row)) {
        const QString text = item->property("text").toString();
        if (!item->inherits("QQuickText") || (text != first.title && text != first.subtitle))
            continue;
        ++texts;
        SCOPED_TRACE(text.toStdString());
        const QFont font = item->property("font").value<QFont>();
        EXPECT_EQ(testing_render::drawnFaces(font, text), medium);
        EXPECT_GT(QFontMetricsF(font).horizontalAdvance(text), regularWidth(font, text) * 1.015);
    }
    EXPECT_EQ(texts, 2) << "the first row's title and subtitle";
    // A picture to look at, asked for by hand: the card as it stands once it has grown in.
    if (qEnvironmentVariableIsSet("VELNOR_TEST_SHOT")) {
        auto* card = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return card && card->opacity() == 1 && card->scale() == 1; }));
        window.grabWindow().save(
            qEnvironmentVariable("VELNOR_TEST_SHOT").replace(".png", "-suggestions.png"));
    }

    composer.commitSuggestion(0);
    ASSERT_EQ(composer.mentionChipRows().rows().size(), 1u);
    const auto range = composer.mentionChipRows().at(0);
    auto* document = editor->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_TRUE(document && document->textDocument());
    const QTextBlock block = document->textDocument()->findBlock(range.start);
    EXPECT_EQ(testing_render::drawnFaces(*block.layout(), range.start - block.position(),
                                         range.end - range.start),
              medium);
    // The chip as drawn: from the caret before its token to the caret after it.
    const auto caretX = [&](int position) {
        QRectF cell;
        QMetaObject::invokeMethod(editor, "positionToRectangle", Q_RETURN_ARG(QRectF, cell),
                                  Q_ARG(int, position));
        return cell.x();
    };
    const QString token = composer.draft().mid(range.start, range.end - range.start);
    const auto chip = formatAt(editor, range.start);
    ASSERT_TRUE(chip.has_value());
    EXPECT_GT(caretX(range.end) - caretX(range.start), regularWidth(chip->font(), token) * 1.015)
        << token.toStdString();
    if (qEnvironmentVariableIsSet("VELNOR_TEST_SHOT"))
        window.grabWindow().save(
            qEnvironmentVariable("VELNOR_TEST_SHOT").replace(".png", "-chip.png"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A selection's caret offset is its end, whichever way it was made: a trigger before the end of a
// selection drawn backwards is read up to that end.
TEST_F(ComposerTyping, ASelectionCountsFromItsEnd) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);

    type(window, "hi @Vel");
    QTest::keyClick(&window, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(editor->property("cursorPosition").toInt(), 5);
    EXPECT_EQ(composer.caretPosition(), 7);
    EXPECT_EQ(composer.triggerPrefix(), QStringLiteral("hi "));
    ASSERT_TRUE(composer.showsSuggestions());
    EXPECT_EQ(composer.suggestionRows().at(0).name, QStringLiteral("Velnor"));

    // Collapsed again, the caret is where the editor shows it.
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(composer.caretPosition(), 0);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Warnings Qt writes while a test edits, kept for the test to read.
std::vector<QString>* capturedWarnings = nullptr;
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->push_back(message);
}

// Erasing a chosen mention key by key: the chips are laid out against the text the editor holds,
// never against a position the erased text no longer has.
TEST_F(ComposerTyping, ErasingAMentionNeverAsksTheEditorForAPositionPastItsText) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);

    std::vector<QString> warnings;
    capturedWarnings = &warnings;
    const auto previous = qInstallMessageHandler(captureWarning);
    type(window, "@Vel");
    ASSERT_TRUE(composer.showsSuggestions());
    composer.commitSuggestion(0);
    ASSERT_EQ(composer.mentionChips()->rowCount(), 1);
    while (!composer.draft().isEmpty())
        QTest::keyClick(&window, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    for (const auto& warning : warnings)
        EXPECT_FALSE(warning.contains(QStringLiteral("out of range"))) << warning.toStdString();
    EXPECT_EQ(composer.mentionChips()->rowCount(), 0);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Tab is not typed: with no suggestion open it takes the focus to the composer's buttons and
// Shift+Tab brings it back, the draft untouched; the card rings while the keyboard focuses the
// editor. With suggestions open, Tab still chooses one.
TEST_F(ComposerTyping, TabMovesTheFocusInsteadOfTypingAndChoosesASuggestionWhenOneIsOpen) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* ring = view->findChild<QQuickItem*>(QStringLiteral("composer-focus-ring"));
    ASSERT_NE(ring, nullptr);

    type(window, "hello");
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));
    EXPECT_FALSE(editor->hasActiveFocus());
    ASSERT_NE(window.activeFocusItem(), nullptr);
    EXPECT_NE(window.activeFocusItem(), window.contentItem()) << "a button took the focus";
    EXPECT_FALSE(ring->isVisible());

    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_TRUE(ring->isVisible()) << "the keyboard brought the focus back";
    EXPECT_EQ(composer.draft(), QStringLiteral("hello"));

    type(window, " @Vel");
    ASSERT_TRUE(composer.showsSuggestions());
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_EQ(composer.mentionChipRows().rowCount(), 1);
    EXPECT_FALSE(composer.draft().contains(QLatin1Char('\t')));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The centre of `item` in the window's coordinates.
QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A "/" command typed in the editor and chosen with the keys opens its surface in the store.
TEST_F(ComposerTyping, SlashCommandsChosenWithTheKeysOpenTheirSurfaces) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);

    const auto& shown = [&] { return store->secondaryPresentation(); };
    struct Case {
        const char* typed;
        const char* id;
        std::function<bool()> opened;
    };
    const std::vector<Case> cases = {
        {"/connectors", "connectors",
         [&] {
             return shown().isSettingsPresented && shown().settingsRequestedSection == "Connectors";
         }},
        {"/invite", "invite",
         [&] { return shown().isPeoplePresented && shown().isInvitePresented; }},
        {"/directory", "agents", [&] { return shown().isAgentDirectoryPresented; }},
        {"/marketplace", "marketplace", [&] { return shown().isMarketplacePresented; }},
    };
    for (const auto& c : cases) {
        type(window, c.typed);
        ASSERT_TRUE(composer.showsSuggestions()) << c.typed;
        int row = -1;
        for (int i = 0; i < composer.suggestionRows().rowCount(); ++i)
            if (composer.suggestionRows().at(i).id == QString::fromUtf8(c.id))
                row = i;
        ASSERT_GE(row, 0) << c.typed;
        for (int i = 0; i < row; ++i)
            QTest::keyClick(&window, Qt::Key_Down);
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_TRUE(c.opened()) << c.typed;
        EXPECT_TRUE(composer.draft().isEmpty()) << c.typed;
        EXPECT_EQ(store->toastMessage().value_or("").find("isn't available"), std::string::npos)
            << c.typed;
        editor->forceActiveFocus();
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The voice button shows only where the workspace offers voice capture, and then drawn
// unavailable, its reason as tooltip and description: a click turns nothing on and shows no toast.
TEST_F(ComposerTyping, TheVoiceButtonShowsWhereOfferedAndIsDrawnUnavailable) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* voice = view->findChild<QQuickItem*>(QStringLiteral("composer-voice-button"));
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->isVisible()) << "the right group holds only the send button";

    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::voiceCapture] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    ASSERT_TRUE(voice->isVisible());
    EXPECT_FALSE(voice->isEnabled());
    EXPECT_EQ(voice->property("symbol").toString(), QStringLiteral("mic"));
    EXPECT_DOUBLE_EQ(voice->opacity(), 0.45);
    EXPECT_EQ(voice->property("unavailableReason").toString(), composer.voiceHelp());
    const auto before = store->toastMessage();
    const QColor glyph = voice->property("contentColor").value<QColor>();

    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(voice));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(store->toastMessage(), before);
    EXPECT_EQ(voice->property("symbol").toString(), QStringLiteral("mic"));
    EXPECT_EQ(voice->property("contentColor").value<QColor>(), glyph);
    EXPECT_FALSE(voice->isEnabled());

    testing_render::save(window.grabWindow(), QStringLiteral("composer-voice-unavailable"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The toolbar's buttons answer the pointer with the active colour on a soft circle, and grow
// by no hover of their own: only a press scales them.
TEST_F(ComposerTyping, AHoveredToolbarButtonTakesTheActiveColourWithoutGrowing) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* mention = view->findChild<QQuickItem*>(QStringLiteral("composer-mention-button"));
    ASSERT_NE(mention, nullptr);
    const QColor tint = mention->property("tint").value<QColor>();
    QTest::mouseMove(&window, centreOf(mention));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mention->property("hovered").toBool(); }));
    EXPECT_NE(mention->property("contentColor").value<QColor>(), tint);
    // Where the scale is headed: the behaviours of the button aim no higher than its own size.
    for (auto* behaviour : mention->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (QByteArray(behaviour->metaObject()->className()).contains("Behavior")) {
            EXPECT_LE(behaviour->property("targetValue").toDouble(), 1.0);
        }
    }
    EXPECT_DOUBLE_EQ(mention->scale(), 1.0);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A skill armed by another surface shows as the chip only when the answering agent can run it.
TEST_F(ComposerTyping, ASkillArmedElsewhereShowsAsTheChipOnlyWhenItCanRun) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* chip = view->findChild<QQuickItem*>(QStringLiteral("composer-skill-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(chip->isVisible());

    // Its tool needs a connected workspace, and none is.
    store->setPendingSkillID("daily-digest");
    EXPECT_FALSE(chip->isVisible());
    store->setPendingSkillID("draft-reply");
    EXPECT_TRUE(chip->isVisible());
    // Its title in the default face at 12 points, semibold: the rounded face is the approval
    // chip's alone.
    auto* title = chip->findChild<QQuickItem*>(QStringLiteral("composer-skill-title"));
    ASSERT_NE(title, nullptr);
    auto* theme = engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    const QFont drawn = title->property("font").value<QFont>();
    const QFont wanted = theme->systemFont(12, QStringLiteral("semibold"));
    EXPECT_EQ(drawn.family(), wanted.family());
    EXPECT_NE(drawn.family(), theme->roundedFont(12, QStringLiteral("semibold")).family());
    EXPECT_EQ(drawn.pointSizeF(), wanted.pointSizeF());
    EXPECT_EQ(drawn.pixelSize(), wanted.pixelSize());
    EXPECT_EQ(drawn.weight(), wanted.weight());

    // The chip's remove button disarms it and hands the editor the focus.
    auto* remove = view->findChild<QQuickItem*>(QStringLiteral("composer-skill-remove"));
    ASSERT_NE(remove, nullptr);
    // Where the button comes to rest once the chip is laid out: the rows place their items only
    // when the window polishes, so a position read before that is the old one, however steady.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
    QPoint at(-1, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QPoint now =
            remove->isVisible() && remove->width() > 0 ? centreOf(remove) : QPoint(-1, -1);
        return now != QPoint(-1, -1) && std::exchange(at, now) == now;
    }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    EXPECT_FALSE(chip->isVisible());
    EXPECT_EQ(store->pendingSkillID(), std::nullopt);
    EXPECT_TRUE(editor->hasActiveFocus());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No installations, and no conversation to open: the runtime's service exists, nothing more.
struct NoInstallations final : AgentInstallationDirectoryReading {
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>&, int,
                                                           std::stop_token) override {
        return {};
    }
};
struct NoConversations final : AgentConversationRepositing {
    OpenedAgentConversation openConversation(const TenantID<WorkspaceScope>&,
                                             const TenantID<AgentInstallationScope>&,
                                             const std::string&,
                                             const std::optional<TenantID<ChannelScope>>&,
                                             std::stop_token) override {
        throw std::runtime_error("not opened here");
    }
};

// An agent conversation opened for a channel that is not selected leaves its focus request
// pending; selecting that channel then focuses the editor and says so.
TEST_F(ComposerTyping, AFocusRequestForAnotherChannelWaitsForItsSelection) {
    auto store = makeStore();
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 1};
    store->mountTenantPresentation(tenant);
    bool started = false;
    store->startAgentConversationRuntime(std::make_shared<NoInstallations>(),
                                         std::make_shared<NoConversations>(), tenant,
                                         [&] { started = true; });
    ASSERT_TRUE(executor.runUntil([&] { return started; }));
    const auto service = store->agentDirectMessageService();
    ASSERT_TRUE(service);
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    QQuickItem elsewhere(window.contentItem());
    elsewhere.setActiveFocusOnTab(true);
    elsewhere.forceActiveFocus();
    ASSERT_FALSE(editor->hasActiveFocus());

    const auto other = std::ranges::find_if(store->channels(), [&](const WorkspaceChannel& c) {
        return c.id != *store->selectedChannelID();
    });
    ASSERT_NE(other, store->channels().end());
    service->setPendingComposerFocus(
        AgentComposerFocusRequest{TenantID<ChannelScope>(other->id),
                                  TenantID<AgentInstallationScope>(Uuid::random()), false});
    store->setSearchPresented(false);  // any change of the presentation
    store->setSearchPresented(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->hasActiveFocus());
    EXPECT_TRUE(service->pendingComposerFocus()) << "kept for its channel";

    store->openChannel(other->id);
    EXPECT_FALSE(editor->hasActiveFocus()) << "taken on a later turn";
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_FALSE(service->pendingComposerFocus());
    EXPECT_EQ(composer.focusAnnouncement(),
              QStringLiteral("Opened your conversation. The message box is ready."));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The suggestions stand above the editor with their leading edge at the trigger's symbol,
// lifted 30 points and 46 a row, whatever stands above the card; nothing keeps them inside it.
TEST_F(ComposerTyping, TheSuggestionsStandAboveTheEditorAtTheTriggerUnclamped) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    // Open before the view is made, as a draft from the command line can be.
    composer.setDraft(QStringLiteral("/"));
    composer.setCaretPosition(1);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* popover = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
    ASSERT_NE(popover, nullptr);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    // Where it stands, not where its growing transition draws it for the moment.
    const auto lift = [&] { return editor->mapToItem(root, QPointF(0, 0)).y() - popover->y(); };

    ASSERT_EQ(composer.suggestionCount(), 6);
    EXPECT_DOUBLE_EQ(lift(), 30 + 46 * 6);
    editor->setProperty("text", QString());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    stageNotes(composer, folder);
    ASSERT_EQ(composer.pendingAttachmentCount(), 1);
    type(window, "/");
    ASSERT_EQ(composer.suggestionCount(), 6);
    EXPECT_DOUBLE_EQ(lift(), 30 + 46 * 6) << "over the attachments row, not above it";
    type(window, "ship");
    const int rows = composer.suggestionCount();
    ASSERT_GT(rows, 0);
    EXPECT_DOUBLE_EQ(lift(), 30 + 46 * rows);

    // A trigger far right: the popover's leading edge stays at its symbol.
    editor->setProperty("text", QString());
    type(window,
         "a rather long line of text that reaches far to the right of the box, on and on /");
    ASSERT_TRUE(composer.showsSuggestions());
    EXPECT_GT(popover->x() + popover->width(), root->width());

    // Over lines, the widest one before the symbol sets the leading edge, rounded up.
    const QString longest = QStringLiteral("the first line is the long one");
    composer.setDraft(longest + QStringLiteral("\nab /"));
    composer.setCaretPosition(static_cast<int>(composer.draft().size()));
    ASSERT_TRUE(composer.showsSuggestions());
    const QFontMetricsF metrics(editor->property("font").value<QFont>());
    EXPECT_DOUBLE_EQ(popover->x() - editor->mapToItem(root, QPointF(0, 0)).x(),
                     std::ceil(metrics.horizontalAdvance(longest)));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An open "@" list follows the workspace's members: one who leaves while it is open goes from the
// drawn rows at once, and Return then commits the member drawn first, never the one who left.
TEST_F(ComposerTyping, AMemberWhoLeavesWhileTheListIsOpenGoesFromItsDrawnRows) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* popover = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
    ASSERT_NE(popover, nullptr);
    // The rows drawn in the popover, top to bottom: each one's member id and name.
    const auto drawnRows = [&] {
        std::vector<std::pair<QString, QString>> rows;
        for (QQuickItem* item : testing_render::itemTree(popover)) {
            const auto* data = item->property("model").value<QObject*>();
            if (item->isVisible() && data && item->property("isCommand").isValid())
                rows.emplace_back(data->property("id").toString(),
                                  data->property("title").toString());
        }
        return rows;
    };

    type(window, "hi @");
    ASSERT_TRUE(composer.showsSuggestions());
    const auto before = drawnRows();
    ASSERT_GE(before.size(), 2u);
    const auto [leaverID, leaver] = before.front();
    const auto [nextID, next] = before[1];
    store->modifyMembers([&](std::vector<WorkspaceMember>& members) {
        std::erase_if(members, [&](const WorkspaceMember& member) {
            return QString::fromStdString(member.id.uuidString()) == leaverID;
        });
    });
    const auto after = drawnRows();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(std::ranges::none_of(after, [&](const auto& row) { return row.first == leaverID; }))
        << leaver.toStdString() << " is still offered";
    EXPECT_EQ(after.front().first, nextID);
    EXPECT_EQ(composer.draft(), QStringLiteral("hi @")) << "the query stays as it was";

    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(composer.draft(), QStringLiteral("hi @") + next + QStringLiteral(" "));
    EXPECT_FALSE(composer.draft().contains(leaver));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reduced motion leaves the popover's coming and going as it is: it grows from 0.98 with a fade.
TEST_F(ComposerTyping, TheSuggestionsGrowAndFadeAlsoUnderReducedMotion) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(appearance.reduceMotion());
    testing_render::SteppedAnimations animations;
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* popover = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
    ASSERT_NE(popover, nullptr);

    type(window, "/");
    ASSERT_TRUE(composer.showsSuggestions());
    EXPECT_LT(popover->opacity(), 1.0) << "shown at once";
    EXPECT_LT(popover->scale(), 1.0);
    ASSERT_TRUE(animations.driver.advanceUntil([&] { return popover->opacity() == 1.0; }));
    EXPECT_DOUBLE_EQ(popover->scale(), 1.0);

    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_FALSE(composer.showsSuggestions());
    EXPECT_TRUE(popover->isVisible()) << "gone at once";
    EXPECT_GT(popover->opacity(), 0.0);
    ASSERT_TRUE(animations.driver.advanceUntil([&] { return !popover->isVisible(); }));
    EXPECT_DOUBLE_EQ(popover->scale(), 0.98);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A held key: its first press goes to the key map, its repeats to the editor.
TEST_F(ComposerTyping, AHeldKeysRepeatsGoToTheEditorNotTheSuggestions) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    const auto press = [&](Qt::Key key, bool repeat) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&window, &down);
    };

    type(window, "/");
    ASSERT_GE(composer.suggestionCount(), 3);
    press(Qt::Key_Down, false);
    EXPECT_EQ(composer.highlightedIndex(), 1);
    press(Qt::Key_Down, true);
    press(Qt::Key_Down, true);
    EXPECT_EQ(composer.highlightedIndex(), 1) << "repeats move the caret, not the highlight";

    composer.dismissSuggestions();
    const auto sent = store->messages(*store->selectedChannelID()).size();
    type(window, "hi");
    press(Qt::Key_Return, false);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).size(), sent + 1);
    type(window, "again");
    press(Qt::Key_Return, true);
    EXPECT_EQ(store->messages(*store->selectedChannelID()).size(), sent + 1)
        << "a held Return does not send again";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editor's keys besides typing: with suggestions open, Down and Up move the highlight (never
// past either end) and Enter takes the highlighted one; with none open, Enter sends as Return
// does, and Shift+Return breaks the line instead of sending.
TEST_F(ComposerTyping, UpDownEnterAndShiftReturnInTheEditor) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    const auto channel = *store->selectedChannelID();
    const auto sent = [&] { return store->messages(channel).size(); };

    type(window, "@");
    ASSERT_GE(composer.suggestionCount(), 3);
    const struct {
        Qt::Key key;
        int highlighted;
    } moves[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const auto& move : moves) {
        QTest::keyClick(&window, move.key);
        EXPECT_EQ(composer.highlightedIndex(), move.highlighted) << move.key;
    }
    const QString chosen = composer.suggestionRows().at(1).title;
    const auto before = sent();
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(composer.showsSuggestions());
    EXPECT_EQ(sent(), before) << "Enter on a suggestion takes it, it sends nothing";
    EXPECT_TRUE(composer.draft().startsWith(QStringLiteral("@") + chosen))
        << composer.draft().toStdString() << " for " << chosen.toStdString();
    composer.setDraft(QString());
    editor->forceActiveFocus();

    type(window, "one");
    QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
    type(window, "two");
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(composer.draft(), QStringLiteral("one\ntwo"));
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(sent(), before + 1);
    EXPECT_EQ(store->messages(channel).back().text, "one\ntwo");
    EXPECT_TRUE(composer.draft().isEmpty());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A suggestion is a plain button: a screen reader hears it as a button named by its title and
// its subtitle, with nothing under it (the persona's avatar does not say "Teku" again), and can
// press it; held down by the pointer it keeps its look, and let go it commits.
TEST_F(ComposerTyping, ASuggestionIsAPlainButtonHeardByItsLabel) {
    testing_render::SteppedAnimations animations;
    const ScreenReaderOn reader;
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    auto* popover = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
    ASSERT_NE(popover, nullptr);
    // The persona's row, once the card has grown in and stands still.
    const auto personaRow = [&]() -> QQuickItem* {
        type(window, "@Tek");
        if (!composer.showsSuggestions() || composer.suggestionRows().at(0).name != "Teku")
            return nullptr;
        if (!animations.driver.advanceUntil(
                [&] { return popover->opacity() == 1 && popover->scale() == 1; }))
            return nullptr;
        return testing_render::itemNamed(root, QStringLiteral("composer-suggestion-row"), true);
    };

    QQuickItem* row = personaRow();
    ASSERT_NE(row, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(face, nullptr);
    const QString label = QStringLiteral("Teku, ") + composer.suggestionRows().at(0).subtitle;
    EXPECT_EQ(heardUnder(face),
              (QList<std::pair<QAccessible::Role, QString>>{{QAccessible::Button, label}}));
    int tekus = 0;
    eachAccessible(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& each) {
        tekus += each.text(QAccessible::Name).contains(QStringLiteral("Teku"));
    });
    EXPECT_EQ(tekus, 1) << "Teku heard once";
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(composer.draft(), QStringLiteral("@Teku "));
    EXPECT_TRUE(editor->hasActiveFocus()) << "the editor keeps the keyboard";

    row = personaRow();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *row, animations.driver));
    EXPECT_EQ(composer.draft(), QStringLiteral("@Teku @Teku "));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A suggestion takes a click anywhere in its rounded rectangle of radius 12, its empty part
// included, but not in the corners of its box outside the rounding: a click there is one outside
// the suggestions, which closes them and commits nothing.
TEST_F(ComposerTyping, ASuggestionTakesClicksInItsRoundedRectangleOnly) {
    testing_render::SteppedAnimations animations;
    auto store = makeStore();
    ComposerViewModel composer(store);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    auto* popover = view->findChild<QQuickItem*>(QStringLiteral("composer-suggestions"));
    ASSERT_NE(popover, nullptr);
    // Teku's row, shown afresh over an empty draft.
    const auto freshRow = [&]() -> QQuickItem* {
        composer.setDraft(QString());
        type(window, "@Tek");
        if (!composer.showsSuggestions() || !animations.driver.advanceUntil([&] {
                return popover->opacity() == 1 && popover->scale() == 1;
            }))
            return nullptr;
        return testing_render::itemNamed(root, QStringLiteral("composer-suggestion-row"), true);
    };
    const auto clickAt = [&](QQuickItem* row, QPointF at) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, row->mapToScene(at).toPoint());
    };
    const auto corners = [](QQuickItem* row) {
        const qreal w = row->width(), h = row->height();
        return std::vector<QPointF>{{1.5, 1.5}, {w - 1.5, 1.5}, {1.5, h - 1.5}, {w - 1.5, h - 1.5}};
    };
    QQuickItem* row = freshRow();
    ASSERT_NE(row, nullptr);
    for (const QPointF corner : corners(row)) {
        row = freshRow();
        ASSERT_NE(row, nullptr);
        clickAt(row, corner);
        EXPECT_EQ(composer.draft(), QStringLiteral("@Tek"))
            << "the corner at " << corner.x() << ", " << corner.y() << " committed the row";
    }
    // Inside the rounding near a corner, and in the empty part past the text: committed.
    for (const bool nearCorner : {true, false}) {
        row = freshRow();
        ASSERT_NE(row, nullptr);
        clickAt(row,
                nearCorner ? QPointF(5.5, 5.5) : QPointF(row->width() - 20, row->height() / 2));
        EXPECT_EQ(composer.draft(), QStringLiteral("@Teku ")) << nearCorner;
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A pending attachment's remove button is a plain button: its cross in the foreground the
// attachment's name takes, held down it keeps its size and opacity, and let go it removes the
// attachment.
TEST_F(ComposerTyping, APendingAttachmentsRemoveButtonKeepsItsLookWhileHeld) {
    testing_render::SteppedAnimations animations;
    auto store = makeStore();
    ComposerViewModel composer(store);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    stageNotes(composer, folder);
    ASSERT_EQ(composer.pendingAttachmentCount(), 1);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        remove =
            testing_render::itemNamed(root, QStringLiteral("pending-attachment-remove"), true);
        return remove && remove->width() > 0;
    }));
    auto* cross = remove->property("background").value<QQuickItem*>();
    ASSERT_NE(cross, nullptr);
    auto* theme = engine.singletonInstance<DesignTheme*>(qmlTypeId("Velnor", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(cross->property("color").value<QColor>(), theme->primaryText());
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *remove, animations.driver));
    EXPECT_EQ(composer.pendingAttachmentCount(), 0);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A screen reader finds the editor as an editable text named by its prompt (the text it shows
// while empty, also once something is typed), and what was typed into it as its text.
TEST_F(ComposerTyping, AScreenReaderFindsTheEditorByItsPrompt) {
    const ScreenReaderOn reader;  // running before the view is made
    auto store = makeStore();
    ComposerViewModel composer(store);

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    type(window, "Hi");

    QAccessibleInterface* heardEditor = nullptr;
    eachAccessible(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& node) {
        if (node.object() == editor)
            heardEditor = &node;
    });
    ASSERT_NE(heardEditor, nullptr) << "the editor is left out of the accessibility tree";
    EXPECT_EQ(heardEditor->role(), QAccessible::EditableText);
    EXPECT_EQ(heardEditor->text(QAccessible::Name),
              QStringLiteral("Kick something off with Velnor…"));
    EXPECT_EQ(heardEditor->text(QAccessible::Value), QStringLiteral("Hi"));
}

// Runs the main thread (its posted jobs and events) until `done`, while a worker waits on it;
// false when it does not come about.
bool pumpUntil(ManualMainExecutor& executor, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

// "/attach" chosen in the drawn composer asks the composer's own desktop services for files, as
// the window asks ("Add attachments", "Add"; the message is the platform's to show): no picker
// of its own. The files chosen wait as chips, as the store says; a cancelled pick adds nothing.
TEST_F(ComposerTyping, TheAttachCommandPicksThroughTheComposersDesktopServices) {
    auto store = makeStore();
    ComposerViewModel composer(store);
    DesktopPromptsViewModel prompts;
    ToolApprovalModeController ownMode;
    composer.setAttachmentPicker(std::make_shared<DesktopServices>(executor, ownMode, prompts),
                                 executor);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString brief = folder.filePath(QStringLiteral("brief.txt"));
    const QString plan = folder.filePath(QStringLiteral("plan.txt"));
    QFile(brief).open(QIODevice::WriteOnly);
    QFile(plan).open(QIODevice::WriteOnly);

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    type(window, "/attach");
    ASSERT_TRUE(composer.showsSuggestions());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(composer.draft().isEmpty()) << "the command's text goes first";
    ASSERT_TRUE(pumpUntil(executor, [&] { return !prompts.kind().isEmpty(); }))
        << "the composer's desktop services were never asked";
    EXPECT_EQ(prompts.kind(), QStringLiteral("attachments"));
    EXPECT_EQ(prompts.title(), QStringLiteral("Add attachments"));
    EXPECT_EQ(prompts.acceptText(), QStringLiteral("Add"));
    EXPECT_EQ(prompts.message(), QStringLiteral("Choose files to add to your message."));
    EXPECT_TRUE(prompts.multipleSelection());
    for (const auto* dialog : view->findChildren<QObject*>())
        EXPECT_FALSE(QByteArray(dialog->metaObject()->className()).contains("FileDialog"))
            << "a picker of the composer's own";

    prompts.choose({QUrl::fromLocalFile(brief), QUrl::fromLocalFile(plan)});
    ASSERT_TRUE(pumpUntil(executor, [&] { return composer.pendingAttachmentCount() == 2; }));
    EXPECT_EQ(store->toastMessage(), "Added 2 attachments");
    auto* root = qobject_cast<QQuickItem*>(view.get());
    auto* chips = testing_render::itemNamed(root, QStringLiteral("composer-attachments"), true);
    ASSERT_NE(chips, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chips->isVisible() && chips->height() > 0; }));

    type(window, "/attach");
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil(executor, [&] { return !prompts.kind().isEmpty(); }));
    prompts.cancel();
    joinAbandonedWorkers();
    executor.runUntilIdle();
    EXPECT_EQ(composer.pendingAttachmentCount(), 2);
    EXPECT_EQ(store->toastMessage(), "Added 2 attachments");
}

// A skill of the answering agent whose tool needs a connected workspace: it runs only once one is.
std::string connectorSkill(const ComposerViewModel& composer) {
    const auto definitions = composer.skillRunDefinitions();
    for (const auto& skill : SkillCatalog::all())
        if (!SkillRunGate::truth(skill.id, definitions, false).isRunnable() &&
            SkillRunGate::truth(skill.id, definitions, true).isRunnable())
            return skill.id;
    return {};
}

// A skill armed elsewhere before the composer's editor appears is judged as it appears, with
// the skill gate given by then: one whose tool needs a connector shows its chip, one is mounted.
TEST_F(ComposerTyping, ASkillArmedBeforeTheEditorAppearsIsAdoptedAsItAppears) {
    auto store = makeStore();
    const auto skill = connectorSkill(ComposerViewModel(store));
    ASSERT_FALSE(skill.empty());
    store->setPendingSkillID(skill);
    ComposerViewModel composer(store);
    composer.setSkillGate(store->environmentPolicy(), [] { return true; });

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    auto* root = qobject_cast<QQuickItem*>(view.get());
    auto* chip = testing_render::itemNamed(root, QStringLiteral("composer-skill-chip"), false);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_TRUE(composer.showsSkillChip());
    EXPECT_EQ(store->pendingSkillID(), skill) << "the store keeps it";
}

// On appearing, the draft from the launch arguments comes first, and the skill is judged with
// it; the editor shows that draft with its caret at the end.
TEST_F(ComposerTyping, TheLaunchDraftComesBeforeTheArmedSkillAsTheEditorAppears) {
    auto store = makeStore();
    store->setPendingSkillID(connectorSkill(ComposerViewModel(store)));
    ComposerViewModel composer(store);
    composer.setSkillGate(store->environmentPolicy(), [] { return true; });
    composer.setLaunchArguments({"velnor", "--qa-compose", "Morning plan"});
    EXPECT_TRUE(composer.draft().isEmpty());

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;
    QQuickItem* editor = nullptr;
    showComposer(engine, window, composer, view, editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("Morning plan"));
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 12);
    EXPECT_TRUE(composer.showsSkillChip());
}

}  // namespace
}  // namespace velnor::testing_workspace
