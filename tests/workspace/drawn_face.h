#pragma once

// The faces a text is drawn from, read from its glyph runs as laid out ("family / style" as each
// face's own name table names it, several in order joined by commas), and the rounded face's
// Medium file read the same way, so that a test compares the face drawn with the file it should
// come from, whatever family Qt lists it under.

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <string>

namespace velnor::testing_render {

inline QString faceName(const QRawFont& font) {
    return font.familyName() + QStringLiteral(" / ") + font.styleName();
}

// The faces of characters [from, from + length) of a laid-out `layout` (all of it by default).
inline std::string drawnFaces(const QTextLayout& layout, int from = -1, int length = -1) {
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns(from, length))
        faces << faceName(run.rawFont());
    faces.sort();
    faces.removeDuplicates();
    return faces.join(QStringLiteral(", ")).toStdString();
}

// The faces of `text` laid out on one line in `font`, as a Text item lays it out.
inline std::string drawnFaces(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return drawnFaces(layout);
}

inline QRawFont roundedMediumFile() {
    return QRawFont(QStringLiteral("/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf"), 14);
}

// Whether the system has fonts-quicksand's Medium file; without it the application draws rounded
// Medium text from the Regular face.
inline bool hasRoundedMediumFace() {
    return roundedMediumFile().isValid();
}

// The face of fonts-quicksand's Medium file.
inline std::string roundedMediumFace() {
    return faceName(roundedMediumFile()).toStdString();
}

}  // namespace velnor::testing_render
