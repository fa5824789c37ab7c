#pragma once

// The application's fonts, from Debian's font packages: Inter for the system face (fonts-inter),
// Quicksand for the rounded design (fonts-quicksand) and Noto Serif for the serif display
// (fonts-noto-core), and Noto Color Emoji (fonts-noto-color-emoji) for emoji in any of them.
// Loaded once at start-up from the system's font folders; a face that is not
// installed falls back to the platform's default without stopping the application.

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

namespace velnor {

class AppearanceFonts {
  public:
    static constexpr const char* kSystemFamily = "Inter";
    static constexpr const char* kRoundedFamily = "Quicksand";
    // Debian ships the rounded face's Medium weight as a family of its own, in the Regular style.
    static constexpr const char* kRoundedMediumFamily = "Quicksand Medium";
    static constexpr const char* kSerifFamily = "Noto Serif";
    static constexpr const char* kEmojiFamily = "Noto Color Emoji";

    // Adds the font files to the application's font database and sets Inter as the default
    // application font. Needs a QGuiApplication. Returns the families that could not be found.
    static QStringList load();

    // The family to ask for: the face's name when it is available, the platform's default
    // family otherwise.
    static QString systemFamily();
    static QString roundedFamily();
    static QString serifFamily();
    static QString messageFamily() { return systemFamily(); }

    // The family to ask for the rounded face at `weight`. Where the face's Medium weight is a
    // family of its own, Medium is asked of that family (its one face is Medium): asked of the
    // rounded family, it would be drawn from the Regular face. Every rounded font of the views
    // takes its family here, so that texts compared or measured against each other are drawn
    // from the same face.
    static QString roundedFamilyAt(QFont::Weight weight);

    // Whether any font of this machine (the system's and those added by `load`) has a glyph for
    // `character`. Asked of fontconfig once per character until the font database changes.
    static bool anyFontHas(char32_t character);
    // The one family of this machine's fonts that has a glyph for `character`; empty when none
    // or several do, and while a test's coverage check stands in for the machine's answer.
    static QString soleFamilyWith(char32_t character);

    // The font to draw `text` in: `font` itself, or, when the characters of `text` its face
    // lacks are on no font of this machine either (an emoji where no emoji font is installed),
    // `font` drawn from its face alone. Both draw the face's missing-glyph box for them, but the
    // font as given makes Qt match every fallback family with fontconfig for each size and weight
    // before it gives up, some 20 ms for a screen of reaction chips. A character that one family
    // alone has is drawn from that family as before, now named next to the face so that Qt
    // tries it first instead of matching each fallback family on the way to it.
    static QFont fontForText(const QFont& font, const QString& text);

    // Puts `check` in the place of the machine's answer to `anyFontHas`, until it is called
    // again with an empty one (tests).
    static void setCoverageCheck(std::function<bool(char32_t)> check);
};

}  // namespace velnor
