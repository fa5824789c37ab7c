// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/appearance_fonts.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QStringView>
#include <optional>
#include <utility>

namespace velnor {

namespace {

struct FontFiles {
    const char* family;
    const char* folder;
    QStringList files;
};

const QList<FontFiles>& fontFiles() {
    static const QList<FontFiles> files = {
        {AppearanceFonts::kSystemFamily,
         "/usr/share/fonts/opentype/inter",
         {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
          "Inter-Italic.otf"}},
        {AppearanceFonts::kRoundedFamily,
         "/usr/share/fonts/truetype/quicksand",
         {"Quicksand-Regular.ttf", "Quicksand-Medium.ttf", "Quicksand-Bold.ttf",
          "Quicksand-Light.ttf"}},
        {AppearanceFonts::kSerifFamily,
         "/usr/share/fonts/truetype/noto",
         {"NotoSerif-Regular.ttf", "NotoSerif-Bold.ttf"}},
    };
    return files;
}

// What the font database was found to hold: whether it serves a family (families() copies out
// every family it knows, and a scene asks once for each text it draws) and whether any font has
// a character. The answers hold until the database changes (fonts added, the system's
// configuration reloaded).
struct FontAnswers {
    QHash<QString, bool> families;
    // Per character: whether any font has it, and the family when exactly one family does.
    struct Coverage {
        bool has = false;
        QString soleFamily;
    };
    QHash<char32_t, Coverage> characters;
    // Whether the rounded face's Medium weight is served as a family of its own.
    std::optional<bool> roundedMediumApart;
};

FontAnswers& answers() {
    static FontAnswers known;
    static QPointer<QGuiApplication> watched;
    if (watched != qGuiApp) {
        known = {};
        watched = qGuiApp;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [] { answers() = {}; });
    }
    return known;
}

std::function<bool(char32_t)>& coverageCheck() {
    static std::function<bool(char32_t)> check;
    return check;
}

// One listing of the fonts whose character set holds `character`, over the system's fonts and
// the application's, as Qt's own font database sees them (by their first family name).
FontAnswers::Coverage fontconfigCoverage(char32_t character) {
    FcCharSet* characters = FcCharSetCreate();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FontAnswers::Coverage has;
    if (characters && pattern && fields && FcCharSetAddChar(characters, character) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, characters)) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, fields)) {
            has.has = fonts->nfont > 0;
            QString sole;
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) {
                    sole.clear();
                    break;
                }
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
                if (i > 0 && name != sole) {
                    sole.clear();
                    break;
                }
                sole = name;
            }
            has.soleFamily = sole;
            FcFontSetDestroy(fonts);
        }
    } else {
        has.has = true;  // no answer: Qt may search as it always did
    }
    if (fields)
        FcObjectSetDestroy(fields);
    if (pattern)
        FcPatternDestroy(pattern);
    if (characters)
        FcCharSetDestroy(characters);
    return has;
}

bool isServed(const QString& family) {
    auto& served = answers().families;
    const auto known = served.constFind(family);
    if (known != served.constEnd())
        return *known;
    const bool answer = QFontDatabase::families().contains(family);
    served.insert(family, answer);
    return answer;
}

QString availableOr(const char* family) {
    const QString name = QString::fromLatin1(family);
    if (isServed(name))
        return name;
    return QGuiApplication::font().family();
}

// Debian's Quicksand Medium names itself the family "Quicksand Medium" in the Regular style, with
// no typographic family over it, so the family "Quicksand" holds no Medium face. Where the
// rounded family does hold one (another build of the face), Medium is asked of it.
bool roundedMediumApart() {
    auto& known = answers().roundedMediumApart;
    if (!known) {
        const QString rounded = QString::fromLatin1(AppearanceFonts::kRoundedFamily);
        known = isServed(rounded) &&
                isServed(QString::fromLatin1(AppearanceFonts::kRoundedMediumFamily));
        for (const QString& style : QFontDatabase::styles(rounded))
            if (QFontDatabase::weight(rounded, style) == QFont::Medium)
                known = false;
    }
    return *known;
}

}  // namespace

QStringList AppearanceFonts::load() {
    QStringList missing;
    for (const auto& face : fontFiles()) {
        // The files are the system's own: when the system's font configuration already serves
        // the family, adding them again would only read and keep a second copy of each.
        if (QFontDatabase::families().contains(QString::fromLatin1(face.family)))
            continue;
        bool added = false;
        for (const auto& file : face.files) {
            const QString path = QDir(QString::fromLatin1(face.folder)).filePath(file);
            if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                added = true;
        }
        if (!added) {
            missing << QString::fromLatin1(face.family);
            log::warning("fonts", "font family {} is not installed; using the default",
                         face.family);
        }
    }
    answers() = {};  // whether or not adding told the application
    // Emoji come from the colour emoji face (fonts-noto-color-emoji) before any other fallback:
    // a sequence (a skin tone, a ZWJ family, a flag) is shaped into one picture only when all
    // of its characters are drawn from one face, and Qt's own fallback picks a face per
    // character, so a ZWJ sequence would fall apart into the symbol fonts' pieces.
    if (QFontDatabase::families().contains(QString::fromLatin1(kEmojiFamily))) {
        for (const char* family :
             {kSystemFamily, kRoundedFamily, kRoundedMediumFamily, kSerifFamily})
            if (!QFont::substitutes(QString::fromLatin1(family))
                     .contains(QString::fromLatin1(kEmojiFamily)))
                QFont::insertSubstitution(QString::fromLatin1(family),
                                          QString::fromLatin1(kEmojiFamily));
    } else {
        missing << QString::fromLatin1(kEmojiFamily);
        log::warning("fonts", "font family {} is not installed; emoji may not be drawn",
                     kEmojiFamily);
    }
    if (QFontDatabase::families().contains(QString::fromLatin1(kSystemFamily))) {
        QFont font(QString::fromLatin1(kSystemFamily));
        font.setPointSizeF(QGuiApplication::font().pointSizeF());
        QGuiApplication::setFont(font);
    }
    return missing;
}

QString AppearanceFonts::systemFamily() {
    return availableOr(kSystemFamily);
}

QString AppearanceFonts::roundedFamily() {
    return availableOr(kRoundedFamily);
}

QString AppearanceFonts::roundedFamilyAt(QFont::Weight weight) {
    if (weight == QFont::Medium && roundedMediumApart())
        return QString::fromLatin1(kRoundedMediumFamily);
    return roundedFamily();
}

QString AppearanceFonts::serifFamily() {
    return availableOr(kSerifFamily);
}

namespace {

const FontAnswers::Coverage& coverage(char32_t character) {
    auto& known = answers().characters;
    auto found = known.constFind(character);
    if (found == known.constEnd())
        found = known.insert(character, fontconfigCoverage(character));
    return *found;
}

}  // namespace

bool AppearanceFonts::anyFontHas(char32_t character) {
    if (const auto& check = coverageCheck())
        return check(character);
    return coverage(character).has;
}

QString AppearanceFonts::soleFamilyWith(char32_t character) {
    if (coverageCheck())
        return {};
    return coverage(character).soleFamily;
}

QFont AppearanceFonts::fontForText(const QFont& font, const QString& text) {
    QFont faceAlone = font;
    faceAlone.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoFontMerging));
    const QFontMetricsF face(faceAlone);
    bool lacksAny = false;
    QStringList soleFamilies;
    for (const char32_t character : QStringView(text).toUcs4()) {
        if (face.inFontUcs4(character))
            continue;
        if (!anyFontHas(character)) {
            lacksAny = true;
            continue;
        }
        // Another font has it. When one family alone has it, that family is the one Qt's search
        // would end on: named next to the face, it is the first Qt tries. Else Qt searches.
        const QString sole = soleFamilyWith(character);
        if (sole.isEmpty())
            return font;
        if (!soleFamilies.contains(sole))
            soleFamilies << sole;
    }
    if (!soleFamilies.isEmpty()) {
        QFont named = font;
        QStringList families = font.families();
        if (families.isEmpty())
            families << font.family();
        for (const QString& family : soleFamilies)
            if (!families.contains(family))
                families << family;
        named.setFamilies(families);
        return named;
    }
    return lacksAny ? faceAlone : font;
}

void AppearanceFonts::setCoverageCheck(std::function<bool(char32_t)> check) {
    coverageCheck() = std::move(check);
}

}  // namespace velnor
