#include "workspace/viewmodels/design/design_theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGRendererInterface>
#include <QSet>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTextLayout>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/design/background_theme.h"
#include "core/design/generated_avatar.h"
#include "core/design/palette.h"
#include "core/design/symbol_table.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/fixture_http_server.h"
#include "tests/workspace/drawn_face.h"
#include "velnor/source_paths.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_remote_avatar.h"
#include "workspace/viewmodels/design/screen_pixels.h"

namespace velnor {
namespace {

TEST(AppearanceController, ReadsAndStoresTheChoiceAndFollowsTheDesktop) {
    InMemoryUserDefaults defaults;
    defaults.setString(appearance_mode::defaultsKey, "Dark");  // not a raw value: system
    AppearanceController appearance(defaults);
    EXPECT_EQ(appearance.mode(), "system");
    EXPECT_FALSE(appearance.dark());

    QSignalSpy effective(&appearance, &AppearanceController::effectiveChanged);
    appearance.setDesktop({ColorScheme::dark, false, false});
    EXPECT_TRUE(appearance.dark());
    EXPECT_EQ(effective.count(), 1);

    appearance.setMode("light");
    EXPECT_FALSE(appearance.dark());
    EXPECT_EQ(defaults.string(appearance_mode::defaultsKey), "light");
    QSignalSpy modeChanged(&appearance, &AppearanceController::modeChanged);
    appearance.setMode("light");  // the same again writes nothing
    appearance.setMode("sepia");  // not a mode
    EXPECT_EQ(modeChanged.count(), 0);

    appearance.setMode("dark");
    AppearanceController reread(defaults);
    EXPECT_TRUE(reread.dark()) << "the choice survives a restart";
}

// Reduced motion and increased contrast are the desktop's: an override lasts for its run only,
// and whatever a settings file holds under a name of such a choice is never read.
TEST(AppearanceController, TheDesktopsAccessibilitySettingsHoldAtEveryStart) {
    InMemoryUserDefaults defaults;
    defaults.setString("VelnorWorkspace.reduce-motion.v1", "off");
    defaults.setString("VelnorWorkspace.increased-contrast.v1", "off");
    {
        AppearanceController appearance(defaults);
        appearance.setDesktop({ColorScheme::light, true, true});
        EXPECT_TRUE(appearance.reduceMotion());
        EXPECT_TRUE(appearance.increasedContrast());
        appearance.setReduceMotionOverride("on");
        appearance.setIncreasedContrastOverride("on");
    }
    EXPECT_EQ(defaults.string("VelnorWorkspace.reduce-motion.v1"), "off") << "nothing stored";
    EXPECT_EQ(defaults.string("VelnorWorkspace.increased-contrast.v1"), "off");
    AppearanceController again(defaults);
    again.setDesktop({ColorScheme::light, false, false});
    EXPECT_FALSE(again.reduceMotion());
    EXPECT_FALSE(again.increasedContrast());
}

TEST(AppearanceController, ColoursFollowTheSchemeThroughTheResolver) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    const AdaptiveColor pair{Color::white(), Color::black()};
    EXPECT_EQ(appearance.resolve(pair), Color::white());
    appearance.setMode("dark");
    EXPECT_EQ(appearance.resolve(pair), Color::black());
    EXPECT_EQ(appearance.resolver().cacheSize(), 1u) << "a new scheme resolves every pair afresh";
}

TEST(DesignTheme, TokensFollowTheAppearanceAndContrast) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    DesignTheme theme(&appearance);
    QSignalSpy changed(&theme, &DesignTheme::appearanceChanged);
    EXPECT_EQ(theme.detailPanelFill(), QColor(Qt::white));
    EXPECT_EQ(theme.railSurface(), theme.navigationSurface());
    appearance.setMode("dark");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.detailPanelFill(), toQColor(Color::rgb(0.141, 0.145, 0.161)));
    EXPECT_EQ(theme.frost(0.6), toQColor(Color::rgb(0.141, 0.145, 0.161, 0.6)));

    // Increased contrast changes what a control outlines, never the tokens themselves.
    const QColor muted = theme.tertiaryText();
    const QColor secondary = theme.secondaryText();
    const QColor separator = theme.settingsRowSeparator();
    appearance.setIncreasedContrastOverride("on");
    EXPECT_TRUE(theme.increasedContrast());
    EXPECT_EQ(theme.tertiaryText(), muted);
    EXPECT_EQ(theme.secondaryText(), secondary);
    EXPECT_EQ(theme.settingsRowSeparator(), separator);
    EXPECT_EQ(separator, toQColor(Color::rgb(1, 1, 1, 0.114)));
}

// The views took these colours from literals before they came from the theme: each token and
// derived colour draws what the literal did, in both appearances.
TEST(DesignTheme, TokensDrawWhatTheLiteralsDrew) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    DesignTheme theme(&appearance);
    const auto rgba = [](double r, double g, double b, double a) {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a));
    };
    struct Row {
        const char* what;
        std::function<QColor()> token;
        QColor light;
        QColor dark;
    };
    const Row rows[] = {
        {"suggestions", [&] { return theme.suggestionPopupFill(); }, rgba(1, 1, 1, 0.97),
         rgba(0.16, 0.16, 0.18, 0.97)},
        {"search veil", [&] { return theme.searchBackdrop(); }, rgba(0.96, 0.96, 0.97, 0.52),
         rgba(0.08, 0.08, 0.09, 0.52)},
        {"card edge", [&] { return theme.lightCardStroke(); }, rgba(0, 0, 0, 0.05),
         rgba(0, 0, 0, 0.2)},
        {"selected row", [&] { return theme.selectedRowWash(); }, rgba(0, 0, 0, 0.04),
         rgba(1, 1, 1, 0.06)},
        {"black ink", [&] { return theme.blackInk(0.07); }, rgba(0, 0, 0, 0.07),
         rgba(0, 0, 0, 0.07)},
        {"faded token", [&] { return theme.withOpacity(theme.accentFill(), 0.16); },
         rgba(0.24, 0.44, 0.90, 0.16), rgba(0.22, 0.40, 0.86, 0.16)},
        // The pairs the views wrote out by appearance are the derived colours' own rules.
        {"wash", [&] { return theme.wash(0.055); }, rgba(0, 0, 0, 0.055), rgba(1, 1, 1, 0.088)},
        {"hairline", [&] { return theme.hairline(0.06); }, rgba(0, 0, 0, 0.06),
         rgba(1, 1, 1, 0.114)},
        {"shadow", [&] { return theme.shadowInk(0.025); }, rgba(0, 0, 0, 0.025),
         rgba(0, 0, 0, 0.1)},
        {"rim", [&] { return theme.frostRim(0.75); }, rgba(1, 1, 1, 0.75), rgba(1, 1, 1, 0.21)},
    };
    for (const bool dark : {false, true}) {
        appearance.setMode(dark ? "dark" : "light");
        for (const auto& row : rows)
            EXPECT_EQ(row.token().rgba(), (dark ? row.dark : row.light).rgba())
                << row.what << (dark ? " in dark" : " in light");
    }
}

TEST(DesignTheme, TypeScaleAndDerivedValues) {
    DesignTheme theme(nullptr);  // no appearance attached: a light default of its own
    EXPECT_FALSE(theme.dark());
    const QFont title = theme.font("pageTitle");
    EXPECT_EQ(title.pixelSize(), 26);
    EXPECT_EQ(title.weight(), QFont::Bold);
    EXPECT_EQ(title.family(), DesignTheme::roundedFamily());
    EXPECT_EQ(theme.font("serifDisplay").family(), DesignTheme::serifFamily());
    EXPECT_EQ(theme.font("no such style").pixelSize(), 14);

    const auto sprite = theme.pixelSprite("abc");
    EXPECT_EQ(sprite["tint"].value<QColor>(), toQColor(PixelSpriteAvatarView::tints[4]));
    EXPECT_EQ(sprite["cells"].toList().size(), 10);
    const auto orb = theme.zaviAvatar("abc");
    EXPECT_EQ(orb["family"], "bloom");
    EXPECT_EQ(orb["paletteName"], "Aurora Pink");
    EXPECT_EQ(theme.zaviAvatar("")["family"], "silk");

    const auto member = theme.memberAvatar("Ada", false, "blue", "portrait:ada");
    EXPECT_EQ(member["kind"], "humanStyle");
    EXPECT_EQ(theme.memberAvatar("Captain Tangent", true, "neutral", "")["kind"], "pixelSprite");
    EXPECT_EQ(theme.memberAvatar("Scout", true, "neutral", "https://a.b/c.png")["kind"], "remote");
    EXPECT_EQ(theme.initials("design team"), "DT");
    EXPECT_EQ(theme.identityFill(QVariant()), theme.neutralFill());
    EXPECT_EQ(theme.identityFill(99), theme.neutralFill());
    EXPECT_EQ(theme.identityFill(1), toQColor(WorkspaceBackgroundTheme::theme(1).previewBottom));

    const auto layers = theme.ambientLayers(-1, 800, 600);
    EXPECT_EQ(layers["showroomOpacity"].toDouble(), 1);
    EXPECT_EQ(layers["base"].value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(theme.selectableThemeIndices().size(), 19);
}

// The symbol names the views use, as the extraction script listed them.
std::vector<std::string> usedSymbolNames() {
    std::ifstream in(std::string(VELNOR_RESOURCES_DIR) + "/symbols/symbol_names.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

TEST(Symbols, EveryUsedNameHasABundledIconAndAnUnknownNameIsCaught) {
    QFile file(QStringLiteral(":/symbols/symbol_table.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string error;
    const auto table = SymbolTable::parse(file.readAll().toStdString(), &error);
    ASSERT_TRUE(table) << error;

    const auto names = usedSymbolNames();
    ASSERT_GT(names.size(), 100u);
    for (const auto& name : names)
        EXPECT_TRUE(table->contains(name)) << "no icon for the symbol name " << name;
    for (const auto& path : table->iconPaths())
        EXPECT_TRUE(
            QFile::exists(QStringLiteral(":/symbols/icons/") + QString::fromStdString(path)))
            << path;

    DesignTheme theme(nullptr);
    // An unknown name still draws something: the unknown-symbol icon, never a blank.
    EXPECT_FALSE(theme.symbolSource("no.such.symbol").isEmpty());
    EXPECT_EQ(theme.symbolSource("sun.max").scheme(), "qrc");
}

// The channel mark of the settings lists and the search is a number sign: two slanted strokes
// crossing two level ones, ink where they cross and none in the middle.
TEST(Symbols, TheNumberSymbolIsANumberSign) {
    DesignTheme theme(nullptr);
    const QUrl source = theme.symbolSource("number");
    QSvgRenderer svg(QStringLiteral(":") + source.path());
    ASSERT_TRUE(svg.isValid()) << source.toString().toStdString();
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, 32, 32));
    painter.end();
    for (const QPoint crossing : {QPoint(12, 12), QPoint(21, 12), QPoint(11, 20), QPoint(20, 20)})
        EXPECT_GT(qAlpha(image.pixel(crossing)), 128) << crossing.x() << "," << crossing.y();
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 2)), 0);
}

// The circled marks are our own: a ring round an exclamation mark, a question mark or a check, or
// a filled disc with the mark cut out of it (so the surface shows through), never the bare mark,
// the warning triangle or the help lifebuoy. Drawn at 32 pixels: ink and no ink where each shape
// puts it.
TEST(Symbols, TheCircledMarksAreARingOrADiscWithTheMark) {
    struct Case {
        const char* name;
        std::vector<QPoint> inked;
        std::vector<QPoint> clear;
    };
    const QPoint ringTop(16, 4), ringLeft(4, 16), corner(1, 1), bar(16, 13), dot(16, 22);
    const QPoint checkCrook(16, 19), belowCheck(16, 25), aboveCheck(16, 9), inside(9, 16);
    const Case cases[] = {
        {"xmark.circle.fill", {ringTop, ringLeft, QPoint(16, 9)}, {QPoint(16, 16), QPoint(13, 13),
                                                                   QPoint(19, 13), corner}},
        {"exclamationmark.circle", {ringTop, ringLeft, bar, dot}, {QPoint(16, 7), inside, corner}},
        {"exclamationmark.circle.fill", {ringTop, ringLeft, QPoint(16, 7), inside}, {bar, dot, corner}},
        {"checkmark.circle", {ringTop, ringLeft, checkCrook}, {belowCheck, aboveCheck, corner}},
        {"checkmark.circle.fill", {ringTop, ringLeft, belowCheck, aboveCheck}, {checkCrook, corner}},
        // The hook's top and stem, and its dot; clear inside the hook and beside the mark.
        {"questionmark.circle", {ringTop, ringLeft, QPoint(16, 9), QPoint(16, 18), QPoint(16, 23)},
         {QPoint(16, 13), inside, corner}},
    };
    DesignTheme theme(nullptr);
    for (const Case& c : cases) {
        const QUrl source = theme.symbolSource(QString::fromLatin1(c.name));
        QSvgRenderer svg(QStringLiteral(":") + source.path());
        ASSERT_TRUE(svg.isValid()) << c.name << " " << source.toString().toStdString();
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter, QRectF(0, 0, 32, 32));
        painter.end();
        for (const QPoint p : c.inked)
            EXPECT_GT(qAlpha(image.pixel(p)), 128) << c.name << " ink at " << p.x() << "," << p.y();
        for (const QPoint p : c.clear)
            EXPECT_LT(qAlpha(image.pixel(p)), 64) << c.name << " none at " << p.x() << "," << p.y();
        // One colour, so that the tint colours all of it.
        QSet<QRgb> inks;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    inks.insert(image.pixel(x, y));
        EXPECT_EQ(inks.size(), 1) << c.name;
    }
}

// The raised hand (the approval chip's "Ask", a declined invitation) is an open hand: four
// fingertips standing apart over an open palm, never the warning triangle. Drawn at 32 pixels.
TEST(Symbols, TheRaisedHandIsAnOpenHand) {
    DesignTheme theme(nullptr);
    const QUrl source = theme.symbolSource(QStringLiteral("hand.raised"));
    EXPECT_NE(source, theme.symbolSource(QStringLiteral("exclamationmark.triangle")));
    QSvgRenderer svg(QStringLiteral(":") + source.path());
    ASSERT_TRUE(svg.isValid()) << source.toString().toStdString();
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, 32, 32));
    painter.end();
    // Index, middle, ring and little fingertips; the palm's lower rim and the thumb.
    for (const QPoint p : {QPoint(11, 8), QPoint(16, 5), QPoint(20, 7), QPoint(25, 11),
                           QPoint(16, 29), QPoint(5, 22)})
        EXPECT_GT(qAlpha(image.pixel(p)), 128) << "ink at " << p.x() << "," << p.y();
    // Between the fingers, inside the palm, the corner.
    for (const QPoint p : {QPoint(13, 9), QPoint(22, 12), QPoint(16, 23), QPoint(1, 1)})
        EXPECT_LT(qAlpha(image.pixel(p)), 64) << "none at " << p.x() << "," << p.y();
}

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

TEST(RemoteAvatarService, DecodesAtDisplaySizeAndRefusesWhatIsNoPicture) {
    const QImage wide = RemoteAvatarService::decode(png({400, 200}), {32, 32});
    EXPECT_EQ(wide.size(), QSize(64, 32)) << "covers the circle; the drawing crops the rest";
    EXPECT_EQ(RemoteAvatarService::decode(png({10, 10}), {32, 32}).size(), QSize(10, 10))
        << "never enlarged";
    EXPECT_TRUE(RemoteAvatarService::decode("not a picture", {32, 32}).isNull());
    EXPECT_TRUE(RemoteAvatarService::decode(png({9000, 2}), {32, 32}).isNull());
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Creates a design component in an engine whose Theme reads `appearance`.
std::unique_ptr<QObject> createComponent(QQmlEngine& engine, const QString& file,
                                         const QVariantMap& properties) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/") + file));
    return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
}

TEST(DesignMotion, ReduceMotionStopsTheSpinner) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    const auto spinner = createComponent(engine, "Spinner.qml", {{"running", true}});
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->property("spinning").toBool());

    appearance.setReduceMotionOverride("on");
    EXPECT_FALSE(spinner->property("spinning").toBool());
    const double angle = spinner->property("angle").toDouble();
    EXPECT_EQ(std::fmod(angle, 360.0), 0.0) << "rests upright at once";

    appearance.setReduceMotionOverride("off");
    spinner->setProperty("running", false);
    EXPECT_FALSE(spinner->property("spinning").toBool());
    EXPECT_GE(spinner->property("angle").toDouble(), angle) << "never turns back";
}

// A label swept a second time (a row hovered again) when its window closes, and only deleted
// later, as a list's delegates are: its text lets go of the closed window, so a resize or the
// deletion after it does not reach into it (it crashed under OpenGL).
TEST(DesignShaders, ALabelSweptTwiceLetsGoOfItsClosedWindow) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    auto window = std::make_unique<QQuickWindow>();
    window->resize(200, 60);
    std::unique_ptr<QObject> label =
        createComponent(engine, "ShimmerLabel.qml",
                        {{"text", "Working"}, {"active", true}, {"width", 120}, {"height", 20}});
    auto* item = qobject_cast<QQuickItem*>(label.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    (void)window->grabWindow();
    QQuickItem* text = nullptr;
    for (QQuickItem* child : item->childItems())
        if (child->inherits("QQuickText"))
            text = child;
    ASSERT_NE(text, nullptr);
    for (const bool sweeping : {false, true}) {
        label->setProperty("active", sweeping);
        (void)window->grabWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    window.reset();
    EXPECT_EQ(text->window(), nullptr) << "the text still holds the closed window";
    item->setSize({90, 18});
    // The picture follows the text's size (where shaders run; else there is none).
    if (auto* pixels =
            qobject_cast<ScreenPixels*>(qmlAttachedPropertiesObject<ScreenPixels>(text, false))) {
        EXPECT_EQ(pixels->textureSize(), QSize(90, 18));
    }
    label.reset();
}

// The software renderer draws nothing of an item seen through a shader: under it the floating
// panel clips its content to its box and the shimmer keeps to its plain text. Whether shaders run
// is what the windows of this process really draw with: the renderer the application picks
// itself (the software renderer on a machine without graphics hardware, where Qt's own
// graphicsApi() still answers OpenGL), OpenGL when the run names it, or the software renderer the
// user names in the environment.
TEST(DesignShaders, NothingIsSeenThroughAShaderUnlessTheWindowsRunShaders) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    const auto shaderEffects = [](const QObject& root) {
        int count = 0;
        for (const QObject* child : root.findChildren<QObject*>())
            count += QByteArray(child->metaObject()->className()).contains("ShaderEffect") ? 1 : 0;
        return count;
    };
    QQuickWindow window;
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.isSceneGraphInitialized() && window.rendererInterface() != nullptr; }));
    const bool windowsRunShaders =
        window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    for (const bool namedSoftware : {false, true}) {
        if (namedSoftware)
            qputenv("QT_QUICK_BACKEND", "software");
        const bool shaders = windowsRunShaders && !namedSoftware;
        QQmlEngine engine;
        DesignTheme::attach(engine, appearance);
        const auto panel =
            createComponent(engine, "FloatingPanel.qml", {{"width", 200}, {"height", 120}});
        const auto shimmer =
            createComponent(engine, "ShimmerLabel.qml", {{"text", "Working"}, {"active", true}});
        qunsetenv("QT_QUICK_BACKEND");
        ASSERT_TRUE(panel && shimmer);
        EXPECT_EQ(panel->property("roundsContent").toBool(), shaders) << namedSoftware;
        // The content holder (the item the content's own item is in): through a layer and its
        // shader, or clipped to the box.
        int layered = 0, clipped = 0;
        for (const QQuickItem* item : qobject_cast<QQuickItem*>(panel.get())->childItems()) {
            const auto* layer = item->property("layer").value<QObject*>();
            layered += layer && layer->property("enabled").toBool() ? 1 : 0;
            const auto children = item->childItems();
            const bool holder = std::any_of(children.begin(), children.end(), [](QQuickItem* child) {
                return child->objectName() == QLatin1String("floating-panel-content");
            });
            clipped += holder && item->clip() ? 1 : 0;
        }
        EXPECT_EQ(layered, shaders ? 1 : 0) << namedSoftware;
        EXPECT_EQ(clipped, shaders ? 0 : 1) << namedSoftware;
        EXPECT_EQ(shaderEffects(*shimmer) > 0, shaders) << namedSoftware;
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST(AppearanceController, AppliedToTheApplicationThePaletteFollowsTheScheme) {
    const QPalette before = QGuiApplication::palette();
    {
        InMemoryUserDefaults defaults;
        AppearanceController appearance(defaults);
        appearance.setMode("dark");
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
                  before.color(QPalette::Window))
            << "nothing changes until asked";
        appearance.applyToApplication();
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
                  toQColor(velnor_palette::backdropWash.dark));
        appearance.setMode("light");
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Text),
                  toQColor(velnor_palette::primaryText.light));
    }
    QGuiApplication::setPalette(before);
}

TEST(AppearanceFonts, TheDebianFacesLoadAndNameTheirFamilies) {
    EXPECT_TRUE(AppearanceFonts::load().isEmpty())
        << "fonts-inter, fonts-quicksand, fonts-noto-core, fonts-noto-color-emoji";
    EXPECT_EQ(AppearanceFonts::systemFamily(), "Inter");
    EXPECT_EQ(AppearanceFonts::roundedFamily(), "Quicksand");
    EXPECT_EQ(AppearanceFonts::serifFamily(), "Noto Serif");
}

// Rounded type is drawn from the face of its weight, whether a type-scale style or the rounded
// font at a size asks for it: Medium from the Medium file, which Debian serves as a family of its
// own (asked of the rounded family, Medium was drawn Regular), and wider than Regular; Semibold
// and Bold from Bold, there being no Semibold face.
TEST(AppearanceFonts, RoundedTypeIsDrawnFromTheFaceOfItsWeight) {
    if (!testing_render::hasRoundedMediumFace())
        GTEST_SKIP() << "no Quicksand Medium face on this system; rounded Medium text is drawn "
                        "from the Regular face";
    AppearanceFonts::load();
    DesignTheme theme(nullptr);
    const QString sample = QStringLiteral("Ada mentioned the launch checklist");
    const std::string medium = testing_render::roundedMediumFace();
    const std::string regular = "Quicksand / Regular";
    const std::string bold = "Quicksand / Bold";
    const struct {
        const char* what;
        QFont font;
        std::string face;
    } cases[] = {
        {"bodyMedium", theme.font("bodyMedium"), medium},
        {"label", theme.font("label"), medium},
        {"rounded 11 medium", theme.roundedFont(11, "medium"), medium},
        {"body", theme.font("body"), regular},
        {"rounded 14 regular", theme.roundedFont(14, "regular"), regular},
        {"cardTitle (semibold)", theme.font("cardTitle"), bold},
        {"pageTitle (bold)", theme.font("pageTitle"), bold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testing_render::drawnFaces(c.font, sample), c.face);
    }
    EXPECT_GT(QFontMetricsF(theme.font("bodyMedium")).horizontalAdvance(sample),
              QFontMetricsF(theme.font("body")).horizontalAdvance(sample) + 3);
}

// An emoji sequence in a message or a chip is one picture of the colour emoji face: a hand with
// its skin tone, a ZWJ sequence, a flag, a keycap. Qt's own fallback takes each character from
// the first face that has it, and a ZWJ sequence fell apart into a symbol font's woman and the
// emoji face's laptop.
TEST(AppearanceFonts, EmojiSequencesAreShapedIntoOnePicture) {
    AppearanceFonts::load();
    DesignTheme theme(nullptr);
    const QFont message(AppearanceFonts::messageFamily());
    const QFont rounded = theme.roundedFont(13, QStringLiteral("regular"));
    const auto glyphs = [](const QFont& font, const QString& text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList runs;
        int count = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            count += static_cast<int>(run.glyphIndexes().size());
            runs << run.rawFont().familyName();
        }
        return std::pair{count, runs};
    };
    for (const char* sequence : {"\U0001F44B\U0001F3FD",        // waving hand, medium skin
                                 "\U0001F469\u200D\U0001F4BB",  // woman technologist
                                 "\U0001F468\u200D\U0001F469\u200D\U0001F467",  // family
                                 "\U0001F1EB\U0001F1F7"}) {                     // flag of France
        const QString text = QString::fromUtf8(sequence);
        for (const QFont& font : {message, rounded}) {
            const auto [count, runs] = glyphs(font, text);
            EXPECT_EQ(count, 1) << text.toStdString() << " in " << font.family().toStdString()
                                << ": " << runs.join(", ").toStdString();
            EXPECT_EQ(runs, QStringList{AppearanceFonts::kEmojiFamily}) << text.toStdString();
        }
    }
    // The letters around it stay the face's.
    const auto [count, runs] = glyphs(message, QString::fromUtf8("Hi \U0001F44B\U0001F3FD"));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(runs.contains(AppearanceFonts::messageFamily()));
}

// A character the face lacks that one family of the machine alone has: the font names that
// family next to the face, and draws the text exactly as Qt's own search through every fallback
// family draws it. Skipped on a machine where no such character is found.
TEST(AppearanceFonts, ACharacterOneFamilyAloneHasIsDrawnFromThatFamilyAsBefore) {
    AppearanceFonts::load();
    DesignTheme theme(nullptr);
    const QFont chip = theme.roundedFont(12, QStringLiteral("regular"));
    QFont faceAlone = chip;
    faceAlone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF face(faceAlone);
    char32_t found = 0;
    QString sole;
    for (const char32_t candidate : {U'\U0001F44D', U'\u2705', U'\u2B50', U'\u260E', U'\u267B'}) {
        if (face.inFontUcs4(candidate))
            continue;
        sole = AppearanceFonts::soleFamilyWith(candidate);
        if (!sole.isEmpty()) {
            found = candidate;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no character here that one family alone has";
    const QString text = QString::fromUcs4(&found, 1) + QStringLiteral(" Ada and Lin");
    const QFont font = AppearanceFonts::fontForText(chip, text);
    EXPECT_EQ(font.families(), (QStringList{chip.family(), sole}));
    EXPECT_FALSE(font.styleStrategy() & QFont::NoFontMerging);
    const auto draw = [&](const QFont& with) {
        QImage image(240, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(with);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, 28), text);
        return image;
    };
    const QImage drawn = draw(font);
    EXPECT_EQ(drawn, draw(chip));
    EXPECT_NE(drawn, draw(faceAlone));  // the glyph came from that family, not the face's box
}

// Characters the rounded face lacks are drawn from the face alone only when no font of the
// machine has them either; the machine's answer is asked for those characters only.
TEST(AppearanceFonts, ATextDrawsFromItsFaceAloneOnlyWhenNoFontHasWhatTheFaceLacks) {
    AppearanceFonts::load();
    DesignTheme theme(nullptr);
    const QFont chip = theme.roundedFont(12, QStringLiteral("regular"));
    ASSERT_FALSE(chip.styleStrategy() & QFont::NoFontMerging);
    const char32_t party = U'\U0001F389', thumbs = U'\U0001F44D';
    struct Case {
        const char* name;
        QString text;
        std::set<char32_t> elsewhere;  // the characters some font of the machine has
        bool faceAlone;
        std::set<char32_t> asked;
    };
    const QString partyText = QString::fromUcs4(&party, 1);
    const QString thumbsText = QString::fromUcs4(&thumbs, 1);
    const std::vector<Case> cases = {
        {"no emoji font", partyText + QStringLiteral(" Nova"), {}, true, {party}},
        {"an emoji font", partyText + QStringLiteral(" Nova"), {party}, false, {party}},
        {"one of two found",
         thumbsText + QStringLiteral(" ") + partyText,
         {thumbs},
         false,
         {thumbs}},
        {"neither found", thumbsText + partyText, {}, true, {thumbs, party}},
        {"all in the face", QStringLiteral("Ada and Lin"), {}, false, {}},
        {"empty", QString(), {}, false, {}},
    };
    for (const auto& c : cases) {
        std::set<char32_t> asked;
        AppearanceFonts::setCoverageCheck([&](char32_t character) {
            asked.insert(character);
            return c.elsewhere.count(character) > 0;
        });
        const QFont font = theme.fontForText(chip, c.text);
        AppearanceFonts::setCoverageCheck({});
        EXPECT_EQ(bool(font.styleStrategy() & QFont::NoFontMerging), c.faceAlone) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        // Only where the glyphs come from changes: the face, size and weight stay.
        QFont merged = font;
        merged.setStyleStrategy(chip.styleStrategy());
        EXPECT_EQ(merged, chip) << c.name;
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

TEST(RemoteAvatarService, LoadsNothingButHttpsAndAnswersAFailureWithNoPicture) {
    FixtureHttpServer plain;
    plain.on("GET", "/a.png", FixtureResponse::text(200, png({8, 8}).toStdString(), "image/png"));
    FixtureHttpServer untrusted(FixtureHttpServer::Scheme::httpsUntrusted);
    untrusted.on("GET", "/a.png",
                 FixtureResponse::text(200, png({8, 8}).toStdString(), "image/png"));
    RemoteAvatarService service(std::make_shared<CurlHttpTransport>());
    QObject receiver;
    for (const auto& address : {QString::fromStdString(plain.url("/a.png")),
                                QString::fromStdString(untrusted.url("/a.png"))}) {
        std::optional<QImage> answer;
        service.load(address, {16, 16}, &receiver, [&](QImage image) { answer = image; });
        // The first load finds Qt's image plugins and the refused TLS handshake follows: in a
        // sanitized build on a loaded machine that took over ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
        EXPECT_TRUE(answer->isNull()) << address.toStdString();
    }
    EXPECT_EQ(plain.requestCount(), 0u) << "a picture is never fetched in the clear";
}

// The service is made at launch, before the first frame, which shows no fetched picture: its
// workers (and Qt's image plugins) wait for the first picture asked for.
TEST(RemoteAvatarService, StartsItsWorkersAtTheFirstPictureAskedFor) {
    const auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    };
    const std::size_t before = threads();
    RemoteAvatarService service(std::make_shared<CurlHttpTransport>());
    EXPECT_LT(threads(), before + RemoteAvatarService::kWorkers);
    QObject receiver;
    std::optional<QImage> answer;
    service.load(QStringLiteral("http://127.0.0.1:9/a.png"), {16, 16}, &receiver,
                 [&](QImage image) { answer = image; });
    EXPECT_GE(threads(), before + RemoteAvatarService::kWorkers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->isNull());
}

// Receivers destroyed here while the workers answer them: the answer is dropped on this thread,
// and the workers never look at a receiver (ThreadSanitizer reported that read).
TEST(RemoteAvatarService, AReceiverGoneBeforeItsAnswerHearsNothing) {
    RemoteAvatarService service(std::make_shared<CurlHttpTransport>());
    QObject live;
    int answered = 0;
    bool deadAnswered = false;
    constexpr int kLoads = 16;
    for (int i = 0; i < kLoads; ++i) {
        // Refused at once (not https), so the answer races the receiver's end.
        const QString address = QStringLiteral("http://127.0.0.1:9/%1.png").arg(i);
        auto gone = std::make_unique<QObject>();
        service.load(address, {16, 16}, gone.get(), [&](QImage) { deadAnswered = true; });
        gone.reset();
        service.load(address, {16, 16}, &live, [&](QImage) { ++answered; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == kLoads; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(deadAnswered);
}

}  // namespace
}  // namespace velnor
