// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/appearance_fonts.h"

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QStringView>
#include <algorithm>
#include <tuple>
#include <utility>

namespace velnor {

namespace {

// A face whose file names it a family of its own, with no typographic family over it: Debian's
// Quicksand Medium is the family "Quicksand Medium" in the Regular style, so a request for
// "Quicksand" at Medium weight finds only Regular and Bold and draws Regular.
struct OwnFamilyFace {
    const char* file;
    const char* style;  // its style within the family
    QFont::Weight weight;
};

struct FontFiles {
    const char* family;
    const char* folder;
    QStringList files;
    QList<OwnFamilyFace> ownFamilyFaces;
};

const QList<FontFiles>& fontFiles() {
    static const QList<FontFiles> files = {
        {AppearanceFonts::kSystemFamily,
         "/usr/share/fonts/opentype/inter",
         {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
          "Inter-Italic.otf"}},
        {AppearanceFonts::kRoundedFamily,
         "/usr/share/fonts/truetype/quicksand",
         {"Quicksand-Regular.ttf", "Quicksand-Bold.ttf", "Quicksand-Light.ttf"},
         {{"Quicksand-Medium.ttf", "Medium", QFont::Medium}}},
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

quint16 bigEndian16(const QByteArray& data, qsizetype at) {
    return static_cast<quint16>((static_cast<quint8>(data[at]) << 8) |
                                static_cast<quint8>(data[at + 1]));
}

quint32 bigEndian32(const QByteArray& data, qsizetype at) {
    return (quint32(bigEndian16(data, at)) << 16) | bigEndian16(data, at + 2);
}

void putBigEndian16(QByteArray& data, qsizetype at, quint16 value) {
    data[at] = static_cast<char>(value >> 8);
    data[at + 1] = static_cast<char>(value & 0xff);
}

void putBigEndian32(QByteArray& data, qsizetype at, quint32 value) {
    putBigEndian16(data, at, static_cast<quint16>(value >> 16));
    putBigEndian16(data, at + 2, static_cast<quint16>(value & 0xffff));
}

// The font file with a typographic family and subfamily (name IDs 16 and 17, Windows Unicode,
// US English) in its name table, which fontconfig, and so Qt, read before the file's own family
// name: the face joins `family` as its `style`. The new name table is put at the end of the file
// and the table directory points to it; every other table stays where it was. Empty when the
// file is not a TrueType or OpenType font with a name table of format 0.
QByteArray withTypographicFamily(const QByteArray& font, const QString& family,
                                 const QString& style) {
    if (font.size() < 12)
        return {};
    const quint32 version = bigEndian32(font, 0);
    if (version != 0x00010000 && version != 0x4F54544F)  // TrueType outlines, or 'OTTO'
        return {};
    const int tables = bigEndian16(font, 4);
    if (font.size() < 12 + 16 * qsizetype(tables))
        return {};
    qsizetype entry = -1;
    for (int i = 0; i < tables; ++i)
        if (font.mid(12 + 16 * i, 4) == "name")
            entry = 12 + 16 * i;
    if (entry < 0)
        return {};
    const qsizetype offset = bigEndian32(font, entry + 8);
    const qsizetype length = bigEndian32(font, entry + 12);
    if (offset + length > font.size() || length < 6)
        return {};
    const QByteArray name = font.mid(offset, length);
    const int count = bigEndian16(name, 2);
    const qsizetype storage = bigEndian16(name, 4);
    if (bigEndian16(name, 0) != 0 || storage < 6 + 12 * qsizetype(count) || storage > length)
        return {};

    struct Record {
        quint16 platform, encoding, language, id, length, offset;
    };
    QList<Record> records;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 12 * i;
        const Record record{bigEndian16(name, at),     bigEndian16(name, at + 2),
                            bigEndian16(name, at + 4), bigEndian16(name, at + 6),
                            bigEndian16(name, at + 8), bigEndian16(name, at + 10)};
        if (storage + record.offset + record.length > length)
            return {};
        if (record.id != 16 && record.id != 17)
            records << record;
    }
    QByteArray strings = name.mid(storage);
    for (const auto& [id, text] : {std::pair{quint16(16), family}, std::pair{quint16(17), style}}) {
        QByteArray utf16;
        for (const QChar c : text) {
            utf16.append(static_cast<char>(c.unicode() >> 8));
            utf16.append(static_cast<char>(c.unicode() & 0xff));
        }
        const auto size = static_cast<quint16>(utf16.size());
        const auto start = static_cast<quint16>(strings.size());
        records << Record{3, 1, 0x409, id, size, start};
        strings += utf16;
    }
    // Records are sorted by platform, encoding, language and name ID.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) <
               std::tie(b.platform, b.encoding, b.language, b.id);
    });
    const qsizetype newStorage = 6 + 12 * records.size();
    if (newStorage > 0xffff || strings.size() > 0xffff)
        return {};
    QByteArray table(newStorage, '\0');
    putBigEndian16(table, 2, static_cast<quint16>(records.size()));
    putBigEndian16(table, 4, static_cast<quint16>(newStorage));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const qsizetype at = 6 + 12 * i;
        putBigEndian16(table, at, r.platform);
        putBigEndian16(table, at + 2, r.encoding);
        putBigEndian16(table, at + 4, r.language);
        putBigEndian16(table, at + 6, r.id);
        putBigEndian16(table, at + 8, r.length);
        putBigEndian16(table, at + 10, r.offset);
    }
    table += strings;

    QByteArray out = font;
    out.append(QByteArray((4 - out.size() % 4) % 4, '\0'));
    const qsizetype at = out.size();
    const auto tableLength = static_cast<quint32>(table.size());
    table.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    quint32 checksum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4)
        checksum += bigEndian32(table, i);
    out += table;
    putBigEndian32(out, entry + 4, checksum);
    putBigEndian32(out, entry + 8, static_cast<quint32>(at));
    putBigEndian32(out, entry + 12, tableLength);
    return out;
}

// Whether the font database has a face of `family` at `weight` in the upright style.
bool hasWeight(const QString& family, int weight) {
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) == weight && !QFontDatabase::italic(family, style))
            return true;
    return false;
}

// Adds the faces of `face` that name a family of their own to its family, unless the family
// already has a face at their weight. One that cannot be read leaves the family without that
// weight, which Qt then draws from the nearest face, as before.
void addOwnFamilyFaces(const FontFiles& face) {
    const QString family = QString::fromLatin1(face.family);
    for (const auto& own : face.ownFamilyFaces) {
        if (hasWeight(family, own.weight))
            continue;
        const QString path = QDir(QString::fromLatin1(face.folder)).filePath(own.file);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            log::warning("fonts", "the face {} of {} is not installed", own.file, face.family);
            continue;
        }
        const QByteArray renamed =
            withTypographicFamily(file.readAll(), family, QString::fromLatin1(own.style));
        const int id = renamed.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(renamed);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family)) {
            if (id >= 0)
                QFontDatabase::removeApplicationFont(id);
            log::warning("fonts", "the face {} of {} could not be added to its family", own.file,
                         face.family);
        }
    }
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

}  // namespace

QStringList AppearanceFonts::load() {
    QStringList missing;
    for (const auto& face : fontFiles()) {
        // The files are the system's own: when the system's font configuration already serves
        // the family, adding them again would only read and keep a second copy of each. A face
        // the system serves as a family of its own is added to this family either way.
        if (QFontDatabase::families().contains(QString::fromLatin1(face.family))) {
            addOwnFamilyFaces(face);
            continue;
        }
        bool added = false;
        for (const auto& file : face.files) {
            const QString path = QDir(QString::fromLatin1(face.folder)).filePath(file);
            if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                added = true;
        }
        if (added)
            addOwnFamilyFaces(face);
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
        for (const char* family : {kSystemFamily, kRoundedFamily, kSerifFamily})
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
