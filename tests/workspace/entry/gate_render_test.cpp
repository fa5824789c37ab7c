// Renders each launch gate in the light and the dark appearance to PNG files, so their spacing,
// type and colour can be looked at. The files go to $VELNOR_RENDER_DIR, or to "renders" in the
// working folder. Runs under the X server of the test run.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <string_view>
#include <functional>
#include <mutex>
#include <string>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/support/test_auth_store.h"
#include "tests/workspace/design/logo_mark_check.h"
#include "tests/workspace/design/progress_indicator_check.h"
#include "tests/workspace/marked_translator.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/shown_view.h"
#include "tests/workspace/stepped_animations.h"
#include "tests/workspace/workspace_entry_fixtures.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// Hands out the policy a test has set. With none set it throws, which the gate shows as its failed
// state, so a test picks the outcome of the next fetch by filling or resetting policy.
class SetPolicies final : public ClientVersionPolicyFetching {
  public:
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        if (!policy)
            throw ClientVersionPolicyError(ClientVersionPolicyErrorCode::unavailable);
        // Returned by value and copied while the lock is held, so a later change of policy cannot
        // reach an answer already given.
        return *policy;
    }
    // Mutable because fetchPolicy is const and still has to lock it.
    mutable std::mutex mutex_;
    std::optional<ClientVersionPolicy> policy;
};

std::shared_ptr<AuthStore> authStore(ManualMainExecutor& executor,
                                     AuthConfigurationResult configuration) {
    return testing::makeTestAuthStore(executor, std::move(configuration));
}

// The minimum-version gate over an admission store whose answers the test sets.
struct VersionGate {
    // Members are built in the order they are declared: admission takes policies and executor, and
    // gate takes admission and updates. Moving one above something it uses would build it from a
    // member that does not exist yet.
    ManualMainExecutor executor;
    std::shared_ptr<SetPolicies> policies = std::make_shared<SetPolicies>();
    std::shared_ptr<ClientVersionAdmissionStore> admission = ClientVersionAdmissionStore::create(
        {.shortVersion = "0.1.0", .build = "1", .repository = policies, .executor = executor});
    UnavailableUpdateService updates;
    MinimumVersionGateViewModel gate{admission, updates};
};

TEST(GateRenders, TheMinimumVersionGateInEachStateAndAppearance) {
    VersionGate scene;
    auto& executor = scene.executor;
    auto& policies = scene.policies;
    auto& admission = scene.admission;
    auto& gate = scene.gate;
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&gate)}};
    // Starts a new fetch and runs the executor until it is over, so the gate shows the outcome of
    // whatever policies holds at the time of the call.
    auto run = [&] {
        admission->recheck();
        executor.runUntil([&] { return !admission->isFetching(); });
    };
    // The state's title and message are on screen and readable.
    const auto shoot = [&](bool dark, const QString& name) {
        // An empty title or message is left out, as there is nothing on screen to read, but a
        // state in which both are empty fails.
        QStringList texts;
        for (const QString& text : {gate.title(), gate.message()})
            if (!text.isEmpty())
                texts << text;
        EXPECT_FALSE(texts.isEmpty()) << name.toStdString();
        save(capture(dark, "qml/entry/MinimumVersionGateView.qml", properties, {960, 660}, {},
                     expectReadable(texts, name)),
             name);
    };
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Puts the gate back to checking. The second round needs this, because the first has left
        // it at update required.
        admission->cancel();
        shoot(dark, "minimum-version-checking" + suffix);
        // With no policy set the fetch throws, so run() ends in the failed state.
        policies->policy.reset();
        run();
        shoot(dark, "minimum-version-failed" + suffix);
        // The gate's application is 0.1.0 and the policy enforces 9.0.0, so the next run() ends
        // with an update required.
        policies->policy = ClientVersionPolicy::make(
            1, ClientVersionPlatform::linuxDesktop, ClientVersionPolicyMode::enforce, "9.0.0", 1,
            std::nullopt, *iso8601::parse("2026-05-01T12:00:00Z"));
        run();
        shoot(dark, "minimum-version-update-required" + suffix);
        policies->policy.reset();
    }
}

TEST(GateRenders, TheConfigurationBlockedScreenInEachAppearance) {
    ManualMainExecutor executor;
    // A configuration error blocks the store as it is created, so the screen has its title and
    // message without the executor being run.
    auto auth =
        authStore(executor, AuthConfigurationError{AuthConfigurationErrorCode::missingResource});
    UnavailableUpdateService updates;
    ConfigurationBlockedGateViewModel screen(auth, updates);
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&screen)}};
    for (const bool dark : {false, true}) {
        const QString name = dark ? QStringLiteral("configuration-blocked-dark")
                                  : QStringLiteral("configuration-blocked-light");
        save(capture(dark, "qml/entry/ConfigurationBlockedView.qml", properties, {960, 660}, {},
                     expectReadable({screen.title(), screen.message()}, name)),
             name);
    }
}

TEST(GateRenders, TheSignInGateLooksTheSameInEitherAppearance) {
    ManualMainExecutor executor;
    auto auth = authStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
    SignInGateViewModel gate(auth);
    const QVariantMap properties{{"viewModel", QVariant::fromValue(&gate)}};
    const QImage light = capture(false, "qml/entry/SignInGateView.qml", properties);
    const QImage dark = capture(true, "qml/entry/SignInGateView.qml", properties);
    save(light, "sign-in-light");
    save(dark, "sign-in-dark");
    // A pixel near the corner stands for the page colour. If the gate followed the appearance, the
    // light and the dark picture would differ here.
    EXPECT_EQ(light.pixel(10, 10), dark.pixel(10, 10));

    // "hello" is not the word the field accepts, so the error line appears. The steps below share
    // one gate and each starts from the state the last has left: error, redirecting, then name
    // prompt.
    gate.setEmail(QStringLiteral("hello"));
    gate.submitEmail();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-error");
    gate.signInWithGoogle();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-redirecting");
    gate.setEmail(QStringLiteral("Velnor"));
    gate.submitEmail();
    save(capture(false, "qml/entry/SignInGateView.qml", properties), "sign-in-name-prompt");
}

// The gate's fixed texts are looked up; its feedback lines and the name fields' prompts are drawn
// as they are written, whatever language is installed.
TEST(GateRenders, TheSignInGatesFeedbackAndNamePromptsAreNeverLookedUp) {
    // While this lives, a text looked up in the gate's context comes out between guillemets, so a
    // line drawn without them was not looked up. It is declared first so that it is in place
    // before the gate is made and drawn.
    const testing_i18n::MarkedTranslator marked("velnor::SignInGateViewModel");
    ManualMainExecutor executor;
    auto auth = authStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
    SignInGateViewModel gate(auth);
    // Draws the gate afresh at each call and lists what it shows, so the result follows the state
    // the view model is in at that moment.
    const auto drawnTexts = [&] {
        QStringList texts;
        capture(false, "qml/entry/SignInGateView.qml", {{"viewModel", QVariant::fromValue(&gate)}},
                {960, 660}, {}, [&](QQuickWindow&, QQuickItem& root) {
                    for (QQuickItem* item : testing_render::itemTree(&root)) {
                        // An item under a hidden parent also reports itself invisible, so the
                        // texts of a step that is not on show are left out and cannot pass for
                        // drawn ones.
                        if (!item->isVisible())
                            continue;
                        // Asked by class name, since QQuickText belongs to Qt's private headers;
                        // types derived from it match too.
                        if (item->inherits("QQuickText"))
                            texts << item->property("text").toString();
                        // Reading a property the item does not have gives an invalid variant, so
                        // only fields with a prompt add one. The prompt is not a text item's own
                        // text and would be missed above.
                        const QVariant prompt = item->property("placeholderText");
                        if (prompt.isValid())
                            texts << prompt.toString();
                    }
                });
        return texts;
    };
    const auto expectDrawn = [](const QStringList& texts, const char* text) {
        // Compares whole strings, so a marked text does not pass for the plain one: "«First name»"
        // is not "First name".
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text)))
            << text << " in " << texts.join(" | ").toStdString();
    };
    gate.setEmail(QStringLiteral("hello"));
    gate.submitEmail();
    const QStringList refused = drawnTexts();
    // The title is one of the fixed texts and must come back marked. This shows that the
    // translator is at work; without it the unmarked lines below would prove nothing.
    expectDrawn(refused, "\u00ABWelcome to Velnor\u00BB");
    expectDrawn(refused, "Type \"Velnor\" to enter, or continue with Google.");
    gate.signInWithGoogle();
    expectDrawn(drawnTexts(), "Redirecting to Google...");
    gate.setEmail(QStringLiteral("Velnor"));
    gate.submitEmail();
    ASSERT_TRUE(gate.isNamePrompt());
    const QStringList prompt = drawnTexts();
    expectDrawn(prompt, "First name");
    expectDrawn(prompt, "Last name");
}

// On the name prompt the explanation starts 6 points below the title's 30.8-point frame, and its
// box holds its lines and those 6 points, nothing more: measured on the drawn lines as well.
TEST(GateRenders, TheNamePromptsExplanationStandsSixPointsBelowTheTitle) {
    ManualMainExecutor executor;
    auto auth = authStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
    SignInGateViewModel gate(auth);
    gate.setEmail(QStringLiteral("Velnor"));
    gate.submitEmail();
    ASSERT_TRUE(gate.isNamePrompt());
    // Filled by the callback while the view is laid out. Only plain values are carried out of it,
    // so nothing after capture() touches the view's items.
    QRectF titleBox, subtitleBox;
    qreal firstBaseline = 0;
    QFont font;
    const QImage drawn =
        capture(false, "qml/entry/SignInGateView.qml", {{"viewModel", QVariant::fromValue(&gate)}},
                {960, 660}, {}, [&](QQuickWindow&, QQuickItem& root) {
                    auto* block = root.findChild<QQuickItem*>(QStringLiteral("title-block"));
                    auto* title = root.findChild<QQuickItem*>(QStringLiteral("title"));
                    auto* subtitle = root.findChild<QQuickItem*>(QStringLiteral("subtitle"));
                    ASSERT_TRUE(block && title && subtitle);
                    // The items' frames (a text's bounding rectangle is that of its lines).
                    const auto frame = [](QQuickItem* item) {
                        // Taken from width and height in scene coordinates, so that the two frames
                        // and the baseline can be compared although the items may have different
                        // parents.
                        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    };
                    titleBox = frame(title);
                    subtitleBox = frame(subtitle);
                    // The offset is counted from the item's own top, so mapping it to the scene
                    // gives the height at which the first line of the explanation stands.
                    firstBaseline =
                        subtitle->mapToScene(QPointF(0, subtitle->baselineOffset())).y();
                    font = subtitle->property("font").value<QFont>();
                    const qreal lines = subtitle->property("contentHeight").toReal();
                    EXPECT_EQ(title->height(), 30.8);
                    EXPECT_EQ(subtitle->width(), 260);
                    EXPECT_EQ(font.pixelSize(), 12);
                    // The block's tracking holds for its smaller face too.
                    EXPECT_NEAR(font.letterSpacing(), -0.66, 0.01);  // kept in 1/64 points
                    EXPECT_GT(subtitle->property("lineCount").toInt(), 1) << "it wraps";
                    // The two boxes touch. The 6 points lie inside the explanation's box, above
                    // its lines, which is why its height is that of the lines plus 6.
                    EXPECT_NEAR(subtitleBox.top(), titleBox.bottom(), 0.01);
                    EXPECT_NEAR(subtitle->height(), lines + 6, 0.01);
                    // The sum is the title's 30.8, the 6, the lines and 10 at either end: 56.8
                    // points plus the height of the lines.
                    EXPECT_NEAR(block->height(), 10 + 30.8 + 6 + lines + 10, 0.01);
                });
    ASSERT_FALSE(drawn.isNull());
    save(drawn, "sign-in-name-prompt-lines");
    const QFontMetricsF metrics(font);
    // A baseline lies one ascent below the top of its line, and that line begins 6 points under
    // the title. Half a point is left for rounding.
    EXPECT_NEAR(firstBaseline - titleBox.bottom(), 6 + metrics.ascent(), 0.5);
    // The first drawn row of the explanation sits where its tallest letter's top falls on a line
    // that starts 6 points below the title.
    const qreal ratio = drawn.devicePixelRatio();
    // The corner pixel gives the page's lightness. A pixel counts as ink only when it differs by
    // more than 24 on the scale of 0 to 255, so the faintest edge pixels are passed over.
    const QColor page = drawn.pixelColor(2, 2);
    // Stays at -1 when no row has ink, which the assertion after the loop reports.
    int inkTop = -1;
    // Works in device pixels and starts one point under the title's box to keep the title's own
    // edge out: with a ratio of 2 and a box ending at 100, the first row is 202. The break leaves
    // only the inner loop; the condition on inkTop is what ends the outer one after the first row
    // with ink.
    for (int y = int(std::ceil((titleBox.bottom() + 1) * ratio));
         inkTop < 0 && y < int(subtitleBox.bottom() * ratio); ++y)
        for (int x = int(subtitleBox.left() * ratio); x < int(subtitleBox.right() * ratio); ++x)
            if (std::abs(drawn.pixelColor(x, y).lightness() - page.lightness()) > 24) {
                inkTop = y;
                break;
            }
    ASSERT_GE(inkTop, 0) << "the explanation is drawn";
    // Negative, since the rectangle is measured from the baseline and y grows downwards. With an
    // ascent of 12 and a top of -9, the ink would begin 6 + 12 - 9 = 9 points below the title.
    const qreal tallest = metrics.tightBoundingRect(gate.subtitle()).top();  // above the baseline
    EXPECT_NEAR(inkTop / ratio, titleBox.bottom() + 6 + metrics.ascent() + tallest, 1.5);
}

// The G of Google sign-in is its outline, scaled by the shorter side from the top-left corner:
// in a rectangle 22 wide and 44 high it is twice its size and the lower half stays empty.
TEST(GateRenders, TheGoogleGlyphScalesByTheShorterSideFromTheTopLeft) {
    // Black on the light ground, so that a grey level alone tells whether a point lies on the
    // outline.
    const QImage image =
        capture(false, "qml/entry/GoogleGlyphShape.qml", {{"color", QColor(Qt::black)}}, {22, 44});
    ASSERT_FALSE(image.isNull());
    const qreal ratio = image.devicePixelRatio();
    // Takes points of the 22 by 44 rectangle and gives the grey level there, from 0 for black to
    // 255 for white. At twice the size a design point is read at double its coordinates: (0.5,
    // 5.5) becomes (1, 11).
    const auto at = [&](qreal x, qreal y) {
        return qGray(image.pixel(int(x * ratio), int(y * ratio)));
    };
    // The dark points lie on the strokes and the light ones in the gaps between them. Scaling by
    // the longer side or centring the glyph would move the strokes off these points.
    EXPECT_LT(at(1, 11), 80) << "the left of the bowl, design (0.5, 5.5)";
    EXPECT_LT(at(11.2, 2), 80) << "the top of the bowl, design (5.6, 1)";
    EXPECT_LT(at(18, 11), 80) << "the bar, design (9, 5.5)";
    EXPECT_GT(at(8, 11), 200) << "the counter, design (4, 5.5)";
    EXPECT_GT(at(20, 6), 200) << "the mouth, design (10, 3)";
    // The glyph fills the upper 22 points. The scan starts at 24, so that the softened lower edge
    // is not read, and takes a point every 2 in both directions.
    for (int y = 24; y < 44; y += 2)
        for (int x = 0; x < 22; x += 2)
            EXPECT_GT(at(x, y), 240) << x << "," << y;
}

// The logo is the resource "velnor-v-logo" drawn as a template: every drawn pixel white.
TEST(GateRenders, TheLogoIsItsResourceTintedWhite) {
    ManualMainExecutor executor;
    auto auth = authStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    SignInGateViewModel gate(auth);
    EXPECT_EQ(gate.logoResourceName(), "velnor-v-logo");
    // The other items are faded out, not hidden, because an item with opacity 0 keeps its place in
    // the layout. The logo therefore stands where the second capture below, made with nothing
    // faded, measures it.
    const QImage image = capture(
        true, "qml/entry/SignInGateView.qml", {{"viewModel", QVariant::fromValue(&gate)}},
        {960, 660}, [](QQuickItem& root) {
            // Only the logo on the page colour.
            for (auto* child : root.findChildren<QQuickItem*>())
                if (child->objectName() == "title-block" || child->objectName() == "email-form")
                    child->setOpacity(0);
        });
    ASSERT_FALSE(image.isNull());
    save(image, "sign-in-logo");
    // The logo's square (742/11 points) about the brand mark's slot.
    QRectF square;
    capture(true, "qml/entry/SignInGateView.qml", {{"viewModel", QVariant::fromValue(&gate)}},
            {960, 660}, {}, [&](QQuickWindow&, QQuickItem& root) {
                for (auto* child : root.findChildren<QQuickItem*>())
                    if (child->objectName() == "brand-mark") {
                        // The middle of the mark is used, not its box, because the logo's square,
                        // at 742 / 11 or about 67.45 points, has a size of its own and is only
                        // centred there.
                        const QPointF centre =
                            child->mapToScene(QPointF(child->width() / 2, child->height() / 2));
                        const qreal side = 742.0 / 11;
                        square = QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
                    }
            });
    // Fails when no item is named "brand-mark". Otherwise the loops below would visit no pixel and
    // the count of coloured ones would be 0 for want of any.
    ASSERT_FALSE(square.isEmpty());
    const qreal ratio = image.devicePixelRatio();
    int bright = 0;
    int coloured = 0;
    for (int y = int(square.top() * ratio); y < int(square.bottom() * ratio); ++y)
        for (int x = int(square.left() * ratio); x < int(square.right() * ratio); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() > 200)
                ++bright;
            // A pixel has a colour when neighbouring channels differ by more than 8. The page's
            // pixels inside the square and the edges blended with them are counted too, so this
            // holds only while the page colour is itself a neutral grey.
            if (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8)
                ++coloured;
        }
    // A lower bound only: it shows that a logo was drawn at all, since an empty square would also
    // have no coloured pixels.
    EXPECT_GT(bright, 200) << "the logo is drawn, in white";
    EXPECT_EQ(coloured, 0) << "nothing of the logo keeps a colour of its own";
}

// The gates and the entry screens show the product's logo mark scaled by 1.4 about its centre:
// the "V" on the monogram's gradient tile, heard once, as "Velnor". The scale is drawing only: the
// layout keeps the mark's 35 points (and the gates' 8 below it), so the enlarged mark reaches 7
// points into the space before the next item. The progress screen's spinner is the large one.
TEST(GateRenders, TheGatesShowTheLogoMarkOnItsGradientTileHeardOnce) {
    const testing_workspace::ScreenReaderOn screenReader;
    VersionGate version;
    auto auth = authStore(version.executor,
                          AuthConfigurationError{AuthConfigurationErrorCode::missingResource});
    ConfigurationBlockedGateViewModel blocked(auth, version.updates);
    WorkspaceEntryViewModel noWorkspace;
    noWorkspace.setActions({}, [] {});
    noWorkspace.apply(testing_entry::snapshotOf(AppRootState::noWorkspace()));
    WorkspaceEntryViewModel opening;
    opening.setActions({}, [] {});
    opening.apply(
        testing_entry::snapshotOf(AppRootState::activatingWorkspace(testing_entry::workspaceID(1))));
    // The entry screen stands here twice, once without a workspace and once while opening one, so
    // the file name alone does not tell the cases apart; the view model's address does.
    const struct {
        const char* file;
        QObject* viewModel;
    } screens[] = {
        {"qml/entry/MinimumVersionGateView.qml", &version.gate},
        {"qml/entry/ConfigurationBlockedView.qml", &blocked},
        {"qml/entry/WorkspaceEntryView.qml", &noWorkspace},
        {"qml/entry/WorkspaceEntryView.qml", &opening},
    };
    for (const bool dark : {false, true})
        for (const auto& screen : screens) {
            SCOPED_TRACE(std::string(screen.file) + (dark ? ", dark" : ", light"));
            capture(dark, screen.file, {{"viewModel", QVariant::fromValue(screen.viewModel)}},
                    {960, 660}, {}, [&](QQuickWindow& window, QQuickItem&) {
                        QQuickItem* mark = testing_render::logoMark(window.contentItem());
                        ASSERT_NE(mark, nullptr);
                        // An item's size leaves its scale out, so this is the mark's place in the
                        // layout. Drawn, it measures 35 x 1.4 = 49 points, 7 more on each side.
                        EXPECT_EQ(mark->size(), QSizeF(35, 35));
                        EXPECT_DOUBLE_EQ(mark->scale(), 1.4);
                        // The mark sits in a slot, and the slot is what the column lays out, so
                        // the next item is looked for among the slot's siblings and not the
                        // mark's.
                        QQuickItem* slot = mark->parentItem();
                        QQuickItem* column = slot->parentItem();
                        ASSERT_NE(column, nullptr);
                        const auto items = column->childItems();
                        const auto at = std::ranges::find(items, slot);
                        ASSERT_NE(at, items.end());
                        // Hidden siblings and those without height are passed over, as they are
                        // not what is seen next below the mark.
                        const auto next = std::find_if(std::next(at), items.end(), [](auto* i) {
                            return i->isVisible() && i->height() > 0;
                        });
                        ASSERT_NE(next, items.end());
                        // Compared as string views because file is a char pointer, and comparing
                        // pointers would not compare the text.
                        const bool gate = std::string_view(screen.file) !=
                                          "qml/entry/WorkspaceEntryView.qml";
                        const double below = (gate ? 8 : 0) + column->property("spacing").toDouble();
                        QQuickItem* root = window.contentItem();
                        // boxIn gives the mark as it is drawn, scale included, so the gap is 7
                        // points short of the layout's. In a gate with a spacing of, say, 12 it
                        // would be 8 + 12 - 7 = 13 points.
                        EXPECT_NEAR(testing_render::boxIn(root, *next).top() -
                                        testing_render::boxIn(root, mark).bottom(),
                                    below - 7, 0.5);
                        // The gates' 8 points are part of the slot itself, 43 points high there
                        // and 35 on the entry screens; the enlarged mark makes neither any higher.
                        EXPECT_NEAR(slot->height(), gate ? 35 + 8 : 35, 0.5);
                        // Only the screen that is opening a workspace has the spinner as the item
                        // after its mark.
                        if (screen.viewModel == &opening) {
                            EXPECT_EQ((*next)->width(), 32) << "the large spinner";
                        }
                        EXPECT_TRUE(testing_render::drawsTheMonogramGradient(window.grabWindow(),
                                                                             *mark));
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(mark);
                        ASSERT_NE(face, nullptr);
                        EXPECT_EQ(face->role(), QAccessible::Graphic);
                        // With no accessible children, nothing inside the mark can be heard as a
                        // second element.
                        EXPECT_EQ(face->childCount(), 0);
                        // Collected from the whole window and not just from the mark, so that a
                        // second element of the same name anywhere on the screen would be counted.
                        // Only a name that is exactly "Velnor" counts; a title that contains the
                        // word does not.
                        const auto heard = testing_workspace::heardUnder(
                            QAccessible::queryAccessibleInterface(&window));
                        EXPECT_EQ(std::ranges::count_if(heard,
                                                        [](const auto& each) {
                                                            return each.second ==
                                                                   QStringLiteral("Velnor");
                                                        }),
                                  1);
                    });
        }
}

// While busy, the entry button is heard by its title alone: its small spinner is part of that
// label, not an element under it.
TEST(GateRenders, TheBusyEntryButtonIsHeardByItsTitleAlone) {
    const testing_workspace::ScreenReaderOn reader;
    // The appearance, the defaults and the controller are declared before the engine, the window
    // and the view so that they outlive the QML objects that refer to them.
    EntryAppearance appearance;
    InMemoryUserDefaults defaults;
    AppearanceController controller(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, controller);
    QQuickWindow window;
    window.resize(400, 200);
    QQmlComponent component(&engine);
    // The source is the string itself. The address only serves as its base, so relative names in
    // it resolve as they would in the entry folder.
    component.setData(R"(
        import QtQuick
        import Velnor
        EntrySurface {
            id: surface
            EntryPrimaryButton {
                objectName: "busy-entry-button"
                anchors.centerIn: parent
                appearance: surface.appearance
                title: "Create workspace"
                busy: true
            }
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/EntryBusySample.qml")));
    // The caller owns what the component creates. Being declared after the window and the engine,
    // the view is destroyed before both.
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"appearance", QVariant::fromValue(&appearance)}}));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    // Waits until the window is exposed, not active as a test that presses keys would need.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = item->findChild<QQuickItem*>(QStringLiteral("busy-entry-button"));
    ASSERT_NE(button, nullptr);
    auto* spinner = button->findChild<QQuickItem*>(QStringLiteral("spinner"));
    ASSERT_NE(spinner, nullptr);
    // The spinner must be on show first: if it were missing, the check below would pass without
    // telling whether a visible one stays unheard.
    ASSERT_TRUE(spinner->isVisible()) << "the busy button shows no spinner";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    // Compares the complete list, so anything heard beyond the button itself, its spinner
    // included, makes it fail.
    EXPECT_EQ(testing_workspace::heardUnder(face),
              (QList<std::pair<QAccessible::Role, QString>>{
                  {QAccessible::Button, QStringLiteral("Create workspace")}}));
}

// The progress screens and a busy entry button show the platform's indeterminate indicator,
// which keeps turning when the desktop asks for reduced motion.
TEST(GateRenders, TheProgressIndicatorsTurnUnderReducedMotion) {
    // Declared before every view, so that the driver handed to each check below outlives the
    // windows it is used with.
    testing_render::SteppedAnimations animations;
    VersionGate version;
    // Leaves the gate in its checking state, the one that shows progress. That is asserted,
    // because in another state the screen would have no spinner to look at.
    version.admission->cancel();
    ASSERT_TRUE(version.gate.showsProgress());
    WorkspaceEntryViewModel opening;
    opening.setActions({}, [] {});
    opening.apply(
        testing_entry::snapshotOf(AppRootState::activatingWorkspace(testing_entry::workspaceID(1))));
    const struct {
        const char* file;
        QObject* viewModel;
    } screens[] = {
        {"qml/entry/MinimumVersionGateView.qml", &version.gate},
        {"qml/entry/WorkspaceEntryView.qml", &opening},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.file);
        // Each screen gets a view of its own, gone at the end of its round, so the check finds the
        // spinners of one screen at a time.
        testing_render::ShownView shown(screen.file,
                                        {{"viewModel", QVariant::fromValue(screen.viewModel)}});
        EXPECT_TRUE(testing_render::spinnersTurnUnderReducedMotion(shown.window, shown.appearance,
                                                                   animations.driver));
    }

    // The button is only a part of a screen, so it is shown through a small QML sample with an
    // engine, a controller and a window of its own; "busy: true" is what brings up its spinner.
    EntryAppearance appearance;
    InMemoryUserDefaults defaults;
    AppearanceController controller(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, controller);
    QQuickWindow window;
    window.resize(400, 200);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Velnor
        EntrySurface {
            id: surface
            EntryPrimaryButton {
                anchors.centerIn: parent
                appearance: surface.appearance
                title: "Create workspace"
                busy: true
            }
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/EntryBusySample.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"appearance", QVariant::fromValue(&appearance)}}));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(
        testing_render::spinnersTurnUnderReducedMotion(window, controller, animations.driver));
}

TEST(GateRenders, TheEntrySurfaceAndItsButtons) {
    // Everything is built anew for each appearance, so nothing of the light round is left in the
    // dark one.
    for (const bool dark : {false, true}) {
        EntryAppearance appearance;
        InMemoryUserDefaults defaults;
        AppearanceController controller(defaults);
        // Set before the theme is attached and the sample is created, so the view is built in the
        // wanted appearance and there is no change of colours to wait for.
        controller.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QQmlEngine engine;
        // Must come before the sample is created, since its title reads Theme.serifFamily while it
        // is being built.
        DesignTheme::attach(engine, controller);
        QQuickWindow window;
        window.resize(700, 420);
        QQmlComponent component(&engine);
        // One picture holds the serif title, a busy primary button and an idle secondary one.
        // Nothing is compared: the picture is there to be looked at, and the assertions cover only
        // that the sample builds and its window is shown.
        component.setData(
            R"(
            import QtQuick
            import Velnor
            EntrySurface {
                id: surface
                Column {
                    width: parent.width
                    spacing: 16
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Create your first workspace"
                        font.family: Theme.serifFamily
                        font.pixelSize: 34
                        color: surface.appearance.primaryText
                    }
                    EntryPrimaryButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        appearance: surface.appearance
                        title: "Create workspace"
                        busy: true
                    }
                    EntrySecondaryButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        appearance: surface.appearance
                        title: "Sign out"
                    }
                }
            })",
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/EntryRenderSample.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"appearance", QVariant::fromValue(&appearance)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        ASSERT_NE(item, nullptr) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Taken only after the window is exposed, since before that there may be no drawn frame to
        // grab.
        save(window.grabWindow(),
             dark ? QStringLiteral("entry-surface-dark") : QStringLiteral("entry-surface-light"));
    }
}

}  // namespace
}  // namespace velnor
