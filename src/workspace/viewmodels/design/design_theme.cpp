// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/viewmodels/design/design_theme.h"

#include <QDateTime>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cmath>

#include "core/design/agent_orb.h"
#include "core/design/background_theme.h"
#include "core/design/generated_avatar.h"
#include "core/design/identity_avatar.h"
#include "core/design/member_avatar_identity.h"
#include "core/design/motion.h"
#include "core/design/palette.h"
#include "core/design/surfaces.h"
#include "core/design/symbol_table.h"
#include "core/foundation/enum_names.h"
#include "core/platform/storage/user_defaults.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/services/first_frame_warm_up.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/design/appearance_controller.h"

namespace velnor {

// The components are narrowed explicitly because QColor::fromRgbF takes floats in Qt 6. The stop
// is one fixed colour, so it does not go through resolve() and stays the same in light and dark.
QColor DesignTheme::monogramGradientStop(std::size_t index) {
    const auto& c = velnor_design::workspaceMonogramGradient.at(index).color;
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.opacity));
}

namespace {

// Names of the dynamic engine properties through which attach() passes its two pointers to
// create().
constexpr const char* kAppearanceProperty = "_velnorAppearance";
// RemoteAvatarPicture::reload() spells this name out as a literal of its own, so the two must
// change together; otherwise the pictures find no service and keep their placeholder.
constexpr const char* kAvatarsProperty = "_velnorRemoteAvatars";
// The table is opened with QFile, which takes the ":/" form of a resource path, while the icons
// are handed out as URLs, which need the "qrc:/" form.
const QString kSymbolTablePath = QStringLiteral(":/symbols/symbol_table.tsv");
const QString kSymbolRoot = QStringLiteral("qrc:/symbols/icons/");
const QString kUnknownSymbol = QStringLiteral("questionmark.square.dashed");

// Each known weight has its own case and there is no default, so a compiler that checks enum
// switches can point out a weight added later. The last return covers values outside the enum.
QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular:
            return QFont::Normal;
        case FontWeight::medium:
            return QFont::Medium;
        case FontWeight::semibold:
            return QFont::DemiBold;
        case FontWeight::bold:
            return QFont::Bold;
    }
    return QFont::Normal;
}

// Turns a design token into a concrete font, and is the common path of font(), roundedFont() and
// systemFont(). Only the rounded design picks its family by weight; the others use one family and
// leave the weight to QFont.
QFont qtFont(const FontToken& token) {
    QString family;
    switch (token.design) {
        case FontDesign::system:
            family = AppearanceFonts::systemFamily();
            break;
        case FontDesign::rounded:
            family = AppearanceFonts::roundedFamilyAt(qtWeight(token.weight));
            break;
        case FontDesign::serif:
            family = AppearanceFonts::serifFamily();
            break;
        case FontDesign::message:
            family = AppearanceFonts::messageFamily();
            break;
    }
    QFont font(family);
    // Sizes are in points of the design, which are logical pixels on screen. A fractional size
    // (13.5) draws at the nearest whole pixel, half up: Qt 6.4 loads every font engine at a whole
    // pixel size (a point size is converted and rounded too), and a Text rounds a point size to
    // half a point first, so setPointSizeF would draw 13.5 at 13 while metrics measured it at 14.
    font.setPixelSize(static_cast<int>(std::lround(token.size)));
    font.setWeight(qtWeight(token.weight));
    // Noted last, when family, pixel size and weight are all set, so that the font passed on is
    // the one callers receive.
    FirstFrameWarmUp::noteFont(font);
    return font;
}

// A name that does not parse falls back to the smooth easing without a log entry, so a misspelt
// name in QML shows only as a different motion.
MotionEasing easingNamed(const QString& name) {
    return motion_easing::fromRawValue(name.toStdString()).value_or(MotionEasing::smooth);
}

QVariantList colorList(std::span<const Color> colors) {
    QVariantList list;
    for (const auto& c : colors)
        list << toQColor(c);
    return list;
}

// Spreads the stops evenly from 0 to 1 by their index: three stops land at 0, 0.5 and 1. A single
// stop is placed at 0, because the division would otherwise be by zero. Only the first stopCount
// entries of the array are read.
QVariantMap washMap(const RadialWash& wash) {
    QVariantList stops;
    for (int i = 0; i < wash.stopCount; ++i)
        stops << QVariantMap{
            {QStringLiteral("color"), toQColor(wash.stops[static_cast<std::size_t>(i)])},
            {QStringLiteral("position"),
             wash.stopCount == 1 ? 0.0 : double(i) / (wash.stopCount - 1)}};
    return {{QStringLiteral("x"), wash.centreX},
            {QStringLiteral("y"), wash.centreY},
            {QStringLiteral("startRadius"), wash.startRadius},
            {QStringLiteral("radius"), wash.endRadius},
            {QStringLiteral("stops"), stops}};
}

// The table is parsed on first use and kept for the life of the process. A failure is kept too: it
// is logged once, and from then on every lookup runs against an empty table.
const SymbolTable& symbols() {
    static const SymbolTable table = [] {
        QFile file(kSymbolTablePath);
        std::string error;
        std::optional<SymbolTable> parsed;
        if (file.open(QIODevice::ReadOnly))
            parsed = SymbolTable::parse(file.readAll().toStdString(), &error);
        if (!parsed) {
            log::error("symbols", "the symbol table is unreadable: {}", error);
            return SymbolTable{};
        }
        return *parsed;
    }();
    return table;
}

}  // namespace

// Must run before the engine creates its DesignTheme, because create() reads these properties
// once. The engine stores plain pointers and takes no ownership, so both objects have to outlive
// their use from QML. The service may be null, and avatar items then stay empty.
void DesignTheme::attach(QQmlEngine& engine, AppearanceController& appearance,
                         RemoteAvatarService* avatars) {
    engine.setProperty(kAppearanceProperty, QVariant::fromValue<QObject*>(&appearance));
    // The service is not a QObject, so it travels as void*. Readers have to cast back to exactly
    // RemoteAvatarService*, as nothing checks the type on the way.
    engine.setProperty(kAvatarsProperty, QVariant::fromValue(static_cast<void*>(avatars)));
}

DesignTheme* DesignTheme::create(QQmlEngine* engine, QJSEngine*) {
    // A missing property or an object of another class gives null here, and the constructor then
    // supplies an appearance of its own.
    auto* appearance = qobject_cast<AppearanceController*>(
        engine->property(kAppearanceProperty).value<QObject*>());
    auto* avatars =
        static_cast<RemoteAvatarService*>(engine->property(kAvatarsProperty).value<void*>());
    return new DesignTheme(appearance, avatars);  // the engine owns its singleton
}

DesignTheme::DesignTheme(AppearanceController* appearance, RemoteAvatarService* avatars,
                         QObject* parent)
    : QObject(parent), appearance_(appearance), avatars_(avatars) {
    // Without a controller the theme builds a private one over in-memory defaults, so it works on
    // an engine that attach() never saw and touches no stored settings. The defaults come first
    // because the controller is constructed from them.
    if (!appearance_) {
        ownDefaults_ = std::make_unique<InMemoryUserDefaults>();
        ownAppearance_ = std::make_unique<AppearanceController>(*ownDefaults_);
        appearance_ = ownAppearance_.get();
    }
    // Passes the controller's change on as the theme's own signal. Since `this` is the receiver,
    // Qt drops the connection when the theme goes, even if the controller lives on.
    connect(appearance_, &AppearanceController::effectiveChanged, this,
            &DesignTheme::appearanceChanged);
}

DesignTheme::~DesignTheme() = default;

bool DesignTheme::dark() const {
    return appearance_ && appearance_->dark();
}

bool DesignTheme::drawsShaders() {
    // A backend other than the default's is one without shaders (the software renderer or
    // OpenVG), whether the user named it in the environment or the application asked for it
    // itself (setGraphicsApi(Software) at start-up). Qt's graphicsApi() knows of neither: it
    // answers with the graphics API the default backend would use.
    const QByteArray named = qgetenv("QT_QUICK_BACKEND");
    // Three checks run in turn and each can rule shaders out: the environment, the backend the
    // application requested, and the graphics API. An empty name or "rhi" settles nothing and
    // leaves the answer to the next check.
    if (!named.isEmpty() && named != "rhi")
        return false;
    const QString requested = QQuickWindow::sceneGraphBackend();
    if (!requested.isEmpty() && requested != QLatin1String("rhi"))
        return false;
    return QQuickWindow::graphicsApi() != QSGRendererInterface::Software;
}

bool DesignTheme::reduceMotion() const {
    return appearance_ && appearance_->reduceMotion();
}

bool DesignTheme::increasedContrast() const {
    return appearance_ && appearance_->increasedContrast();
}

// Picks the variant of an adaptive colour for the appearance at the time of the call. The result
// is a plain QColor that does not follow later changes, so whoever holds one has to ask again
// after appearanceChanged.
QColor DesignTheme::resolve(const AdaptiveColor& color) const {
    if (!appearance_)
        return toQColor(color.light);
    return appearance_->qcolor(color);
}

QColor DesignTheme::token(ColorToken token) const {
    return resolve(velnor_tokens::color(token));
}

QString DesignTheme::systemFamily() {
    return AppearanceFonts::systemFamily();
}
QString DesignTheme::roundedFamily() {
    return AppearanceFonts::roundedFamily();
}
QString DesignTheme::serifFamily() {
    return AppearanceFonts::serifFamily();
}
QString DesignTheme::messageFamily() {
    return AppearanceFonts::messageFamily();
}

// The design gives its durations in seconds, and QML animations take whole milliseconds. Rounding,
// here and in the functions below, keeps a product such as 249.9999 from being cut to 249.
int DesignTheme::stateCrossfadeMs() {
    return static_cast<int>(std::lround(velnor_design::stateCrossfade * 1000));
}
int DesignTheme::runTerminalSettleMs() {
    return static_cast<int>(std::lround(velnor_design::runTerminalSettle * 1000));
}
int DesignTheme::threadFollowScrollMs() {
    return static_cast<int>(std::lround(velnor_design::threadFollowScroll * 1000));
}
int DesignTheme::pressMs() {
    return static_cast<int>(std::lround(hover_scale_button::animationSeconds * 1000));
}
int DesignTheme::themeChangeMs() {
    return static_cast<int>(std::lround(ambient_background::themeChangeSeconds * 1000));
}
// A critically damped spring let go from rest has covered 1 - (1 + wt)e^(-wt) of its way after
// t, with w = 2 pi / response: within 0.2 % of its end once wt reaches about 8.46. Timed to that,
// its shape is the same for every response, and the cubic below follows it within 2 %.
int DesignTheme::sidebarSpringMs() {
    // Solves wt = 8.46 for t, which gives 8.46 * response / (2 pi) seconds. A response of 0.5 s
    // would come to about 0.673 s, so 673 ms. The curve below is fitted to this duration, and the
    // two have to be used and changed together.
    constexpr double settledPhase = 8.46;
    return static_cast<int>(
        std::lround(settledPhase * velnor_design::sidebarSpringResponse / (2 * M_PI) * 1000));
}
QVariantList DesignTheme::sidebarSpringCurve() {
    // Laid out as QML's easing.bezierCurve expects: two control points, then the end point (1, 1).
    // The second control point already has y = 1, so the motion arrives flat, and no y exceeds 1,
    // so it does not overshoot, just as a critically damped spring does not.
    return {0.277, 0.384, 0.06, 1.0, 1.0, 1.0};
}
int DesignTheme::defaultThemeIndex() {
    return WorkspaceBackgroundTheme::defaultThemeIndex();
}

// An unknown style name is logged and drawn in the body style, so a typo in QML still yields a
// usable font.
QFont DesignTheme::font(const QString& style) const {
    const auto parsed = enumFromName<TypeStyle>(style.toStdString());
    if (!parsed)
        log::warning("design", "unknown type style {}", style.toStdString());
    return qtFont(velnor_tokens::font(parsed.value_or(TypeStyle::body)));
}

namespace {

// The match is exact and case-sensitive. Anything else, "regular" and misspelt names included,
// becomes regular without a warning.
FontWeight weightNamed(const QString& weight) {
    return weight == QStringLiteral("medium")     ? FontWeight::medium
           : weight == QStringLiteral("semibold") ? FontWeight::semibold
           : weight == QStringLiteral("bold")     ? FontWeight::bold
                                                  : FontWeight::regular;
}

}  // namespace

// The size may be fractional, but qtFont rounds it to whole pixels, so 12.4 draws at 12. The same
// holds for systemFont below.
QFont DesignTheme::roundedFont(qreal size, const QString& weight) const {
    return qtFont(velnor_tokens::roundedFont(size, weightNamed(weight)));
}

QFont DesignTheme::systemFont(qreal size, const QString& weight) const {
    return qtFont(FontToken{size, weightNamed(weight), FontDesign::system});
}

QFont DesignTheme::fontForText(const QFont& font, const QString& text) const {
    return AppearanceFonts::fontForText(font, text);
}

// Half the extent less half a pixel, so a height of 24 gives 11.5. Extents below 1 would turn
// negative, such as 0.6 giving -0.2, and are held at 0.
qreal DesignTheme::capsuleRadius(qreal extent) {
    return std::max<qreal>(0, extent / 2 - 0.5);
}

QColor DesignTheme::systemTint(const QString& name) const {
    namespace p = velnor_palette;
    // The table is built once and holds adaptive colours, not resolved ones. Resolving happens at
    // each call, so the cached table stays right when the appearance changes.
    static const std::pair<const char*, AdaptiveColor> kTints[] = {
        {"green", p::systemGreen},
        {"blue", p::systemBlue},
        {"orange", p::systemOrange},
        {"red", p::systemRed},
        {"gray", p::systemGray},
        {"priorityHigh", p::priorityHigh},
        {"priorityMedium", p::priorityMedium},
        {"priorityLow", p::priorityLow},
    };
    for (const auto& [tintName, color] : kTints)
        if (name == QLatin1String(tintName))
            return resolve(color);
    // Unknown names get the secondary text colour and are not logged.
    return secondaryText();
}

// This and the following helpers up to glassStroke() go through resolve() and so depend on the
// appearance. blackInk() and whiteInk() do not: they stay black and white in light and dark alike.
QColor DesignTheme::hairline(qreal o) const {
    return resolve(velnor_derived::hairline(o));
}
QColor DesignTheme::shadowInk(qreal o) const {
    return resolve(velnor_derived::shadowInk(o));
}
QColor DesignTheme::wash(qreal o) const {
    return resolve(velnor_derived::wash(o));
}
QColor DesignTheme::scrim(qreal o) const {
    return resolve(velnor_derived::scrim(o));
}
QColor DesignTheme::frost(qreal o) const {
    return resolve(velnor_derived::frost(o));
}
QColor DesignTheme::frostRim(qreal o) const {
    return resolve(velnor_derived::frostRim(o));
}
QColor DesignTheme::glassStroke() const {
    return resolve(soft_glass_card::stroke());
}
QColor DesignTheme::blackInk(qreal o) const {
    return toQColor(Color::black().withOpacity(o));
}
QColor DesignTheme::whiteInk(qreal o) const {
    return toQColor(Color::white().withOpacity(o));
}
// Replaces the alpha instead of multiplying it: a colour at 0.5 given 0.5 stays at 0.5 and does
// not drop to 0.25. The caller's colour is left as it was.
QColor DesignTheme::withOpacity(const QColor& color, qreal o) const {
    QColor faded = color;
    faded.setAlphaF(static_cast<float>(o));
    return faded;
}

// The scheme is chosen here from dark(), so the layers come back as plain colours that need no
// resolve(). The map is a snapshot for one theme, size and appearance, and has to be fetched again
// when any of them changes.
QVariantMap DesignTheme::ambientLayers(int themeIndex, qreal width, qreal height) const {
    const auto layers = ambient_background::layers(
        themeIndex, dark() ? ColorScheme::dark : ColorScheme::light, width, height);
    QVariantList ambient;
    for (const auto& wash : layers.ambient)
        ambient << washMap(wash);
    return {{QStringLiteral("base"), toQColor(layers.base)},
            {QStringLiteral("ambientOpacity"), layers.ambientOpacity},
            {QStringLiteral("ambient"), ambient},
            {QStringLiteral("showroomOpacity"), layers.showroomOpacity},
            {QStringLiteral("showroom"), washMap(layers.showroom)}};
}

QVariantMap DesignTheme::floatingContentPanelInsets(int themeIndex) {
    const auto insets = floating_content_panel::insets(themeIndex);
    return {{QStringLiteral("top"), insets.top},
            {QStringLiteral("leading"), insets.leading},
            {QStringLiteral("bottom"), insets.bottom},
            {QStringLiteral("trailing"), insets.trailing}};
}

QVariantMap DesignTheme::backgroundTheme(int index) const {
    const auto& theme = WorkspaceBackgroundTheme::theme(index);
    return {{QStringLiteral("name"), toQString(theme.name)},
            {QStringLiteral("previewTop"), toQColor(theme.previewTop)},
            {QStringLiteral("previewBottom"), toQColor(theme.previewBottom)},
            {QStringLiteral("selectable"), theme.isSelectable}};
}

QVariantList DesignTheme::selectableThemeIndices() const {
    QVariantList list;
    for (int index : WorkspaceBackgroundTheme::selectableIndices())
        list << index;
    return list;
}

// Everything in the map follows from the seed, so equal seeds give equal avatars. The "family" key
// is the display name in lower case, which means that renaming a family changes this value for QML
// as well.
QVariantMap DesignTheme::zaviAvatar(const QString& seed) const {
    const auto text = seed.toStdString();
    const ZaviAvatarView avatar(text, 0);
    return {
        {QStringLiteral("family"), toQString(ZaviAvatarView::familyName(avatar.family)).toLower()},
        {QStringLiteral("familyName"), toQString(ZaviAvatarView::familyName(avatar.family))},
        {QStringLiteral("paletteName"), toQString(ZaviAvatarView::paletteNameForSeed(text))},
        {QStringLiteral("familyIndex"), static_cast<int>(avatar.family)},
        {QStringLiteral("paletteIndex"),
         static_cast<int>(ZaviAvatarView::paletteIndexForSeed(text))},
        {QStringLiteral("deep"), toQColor(avatar.palette.deep)},
        {QStringLiteral("mid"), toQColor(avatar.palette.mid)},
        {QStringLiteral("pale"), toQColor(avatar.palette.pale)},
        {QStringLiteral("accent"), toQColor(avatar.palette.accent)},
        {QStringLiteral("gloss"), ZaviAvatarView::hasGlossHighlight(avatar.family)},
        {QStringLiteral("rimOpacity"), ZaviAvatarView::rimShadeOpacity(avatar.family)}};
}

// The tint and the cells are computed separately and agree because both start from the same seed
// text. Cells carry a row, a column and an opacity but no colour of their own; the tint is given
// once for the whole sprite.
QVariantMap DesignTheme::pixelSprite(const QString& seed) const {
    const auto text = seed.toStdString();
    QVariantList cells;
    for (const auto& cell : PixelSpriteAvatarView::cells(text))
        cells << QVariantMap{{QStringLiteral("row"), cell.row},
                             {QStringLiteral("column"), cell.column},
                             {QStringLiteral("opacity"), cell.opacity}};
    return {{QStringLiteral("tint"), toQColor(PixelSpriteAvatarView::tint(text))},
            {QStringLiteral("cells"), cells}};
}

QVariantMap DesignTheme::memberAvatar(const QString& name, bool isAgent, const QString& style,
                                      const QString& avatarURL) const {
    const auto parsedStyle = enumFromName<WorkspaceMember::AvatarStyle>(style.toStdString())
                                 .value_or(WorkspaceMember::AvatarStyle::neutral);
    // An empty string from QML means that there is no picture. It becomes nullopt here so that
    // resolve() is not handed an empty address as if it were one.
    const std::optional<std::string> url =
        avatarURL.isEmpty() ? std::nullopt : std::optional(avatarURL.toStdString());
    const auto identity =
        MemberAvatarIdentity::resolve(name.toStdString(), isAgent, parsedStyle, url);
    // A seed or address the identity lacks is written as an empty string, so these four keys are
    // present for every kind.
    QVariantMap out{{QStringLiteral("kind"), toQString(enumName(identity.kind()))},
                    {QStringLiteral("seed"), toQString(identity.seed().value_or(""))},
                    {QStringLiteral("url"), toQString(identity.urlString().value_or(""))},
                    {QStringLiteral("initials"), initials(name)}};
    // This key exists only for an identity that has a style; for others QML reads it as undefined.
    // The style passes through its name and is parsed again in agentOrbColors(), where a name that
    // failed to parse would end as the research colours.
    if (const auto personStyle = identity.style())
        out.insert(QStringLiteral("orbColors"),
                   agentOrbColors(toQString(enumName(AgentOrbView::style(*personStyle)))));
    return out;
}

QVariantList DesignTheme::agentOrbColors(const QString& style) const {
    const auto parsed =
        enumFromName<AgentOrbStyle>(style.toStdString()).value_or(AgentOrbStyle::research);
    QVariantList out;
    for (const auto& colour : AgentOrbView::colors(parsed))
        out << toQColor(colour);
    return out;
}

QVariantMap DesignTheme::currentUserBadge() const {
    return {{QStringLiteral("top"), toQColor(CurrentUserBadge::top)},
            {QStringLiteral("bottom"), toQColor(CurrentUserBadge::bottom)},
            {QStringLiteral("symbolScale"), CurrentUserBadge::symbolScale},
            {QStringLiteral("symbolOpacity"), CurrentUserBadge::symbolOpacity},
            {QStringLiteral("rimOpacity"), CurrentUserBadge::rimOpacity}};
}

// The help text and label are filled in even when isTarget is false, so callers must test isTarget
// before offering them.
QVariantMap DesignTheme::profileTarget(const QString& name, bool isAgent) const {
    const auto text = name.toStdString();
    return {{QStringLiteral("isTarget"), AgentProfileTarget::isTarget(isAgent)},
            {QStringLiteral("help"), toQString(AgentProfileTarget::helpText(text))},
            {QStringLiteral("label"), toQString(AgentProfileTarget::accessibleLabel(text))}};
}

QString DesignTheme::initials(const QString& name) const {
    return toQString(IdentityAvatarView::initials(name.toStdString()));
}

// Expects the initials themselves, as returned by initials(), and not the full name.
qreal DesignTheme::initialsFontScale(const QString& initials) const {
    return IdentityAvatarView::initialsFontScale(initials.toStdString());
}

// The index is a QVariant so that QML can pass undefined or null for "no theme".
QColor DesignTheme::identityFill(const QVariant& themeIndex) const {
    std::vector<Color> bottoms;
    for (const auto& theme : WorkspaceBackgroundTheme::all())
        bottoms.push_back(theme.previewBottom);
    IdentityAvatarView view;
    bool ok = false;
    const int index = themeIndex.toInt(&ok);
    // The view's index is set only for a value that is present and converts to a number. An index
    // of 0 therefore counts as a theme, while null, which could also read as 0, leaves the view's
    // default.
    if (themeIndex.isValid() && !themeIndex.isNull() && ok)
        view.themeIndex = index;
    return toQColor(view.fill(bottoms));
}

QColor DesignTheme::neutralFill() const {
    return toQColor(IdentityAvatarView::neutralFill);
}

// Frame dates from waitingDotFrameDate() are usually fractional, so they are rounded to the
// nearest millisecond: 1066.67 becomes 1067, where truncation would give 1066 and fall before the
// frame's start.
qreal DesignTheme::waitingDotOpacity(double frameDateMs, int index) const {
    const auto at = timestampFromMillis(std::llround(frameDateMs));
    return waiting_dots::opacity(waiting_dots::cyclePosition(at), index);
}

namespace {
// One source for the whole process, shared by all themes. The static sits inside the function so
// that it is constructed on first use, whatever the order of initialisation. It has no lock, so it
// should be set and read on one thread.
std::function<double()>& frameDateSource() {
    static std::function<double()> source;
    return source;
}
}  // namespace

// The source returns milliseconds since the epoch, like the clock it replaces. Passing an empty
// function brings the system clock back.
void DesignTheme::setFrameDateSource(std::function<double()> source) {
    frameDateSource() = std::move(source);
}

double DesignTheme::waitingDotFrameDate() const {
    const auto& source = frameDateSource();
    const double now = source ? source()
                              : static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    // Counted in whole frames: a date on a frame's first millisecond is that frame's, which
    // dividing by an inexact 1000/30 would put in the one before.
    const double perSecond = waiting_dots::maximumFramesPerSecond;
    // At 30 frames a second, 1067 ms gives floor(32.0105) = 32 and so 1066.67 ms, while 1066 ms
    // gives floor(31.9805) = 31 and so 1033.33 ms. For whole milliseconds the added 0.5 is too
    // small to lift a date into the next frame.
    return std::floor((now * perSecond + 0.5) / 1000.0) * 1000.0 / perSecond;
}

qreal DesignTheme::shimmerPhase(const QString& easing, bool loops, const QString& seed,
                                double nowMs, double sweepStartMs) const {
    const auto at = timestampFromMillis(static_cast<std::int64_t>(nowMs));
    // A negative start stands for "no sweep start", since QML passes a plain number here. Zero is
    // a real start time.
    const std::optional<Timestamp> start =
        sweepStartMs < 0
            ? std::nullopt
            : std::optional(timestampFromMillis(static_cast<std::int64_t>(sweepStartMs)));
    return gradient_shimmer::phase(easingNamed(easing), loops, seed.toStdString(), at, start);
}

QVariantList DesignTheme::sunriseStops() const {
    QVariantList list;
    for (const auto& stop : gradient_shimmer::sunriseStops())
        list << QVariantMap{{QStringLiteral("color"), toQColor(stop.color)},
                            {QStringLiteral("position"), stop.location}};
    return list;
}

qreal DesignTheme::easingCurve(const QString& easing, qreal t) const {
    return motion_easing::curve(easingNamed(easing), t);
}

// The angle depends on the time alone, so rings given the same nowMs turn in step without sharing
// any state.
qreal DesignTheme::workingRingAngle(double nowMs) const {
    return AgentWorkingRing::angleDegrees(timestampFromMillis(static_cast<std::int64_t>(nowMs)));
}

QVariantList DesignTheme::workingRingColors() const {
    return colorList(AgentWorkingRing::gradient);
}

QVariantList DesignTheme::glowColors() const {
    return colorList(agent_glow_aura::gradient);
}

// A name without an icon is logged on each call and answered with the dashed question mark. If
// that is absent as well, as with the empty table left by a failed read, the result is an empty
// URL, which callers must be ready for.
QUrl DesignTheme::symbolSource(const QString& name) const {
    if (const auto path = symbols().iconPath(name.toStdString()))
        return QUrl(kSymbolRoot + QString::fromStdString(*path));
    log::warning("symbols", "no icon for the symbol name {}", name.toStdString());
    const auto fallback = symbols().iconPath(kUnknownSymbol.toStdString());
    return fallback ? QUrl(kSymbolRoot + QString::fromStdString(*fallback)) : QUrl();
}

}  // namespace velnor
