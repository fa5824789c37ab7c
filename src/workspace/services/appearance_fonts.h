#pragma once

// The application's fonts, from Debian's font packages: Inter for the system face (fonts-inter),
// Quicksand for the rounded design (fonts-quicksand) and Noto Serif for the serif display
// (fonts-noto-core). Loaded once at start-up from the system's font folders; a face that is not
// installed falls back to the platform's default without stopping the application.

#include <QString>
#include <QStringList>

namespace velnor {

class AppearanceFonts {
  public:
    static constexpr const char* kSystemFamily = "Inter";
    static constexpr const char* kRoundedFamily = "Quicksand";
    static constexpr const char* kSerifFamily = "Noto Serif";

    // Adds the font files to the application's font database and sets Inter as the default
    // application font. Needs a QGuiApplication. Returns the families that could not be found.
    static QStringList load();

    // The family to ask for: the face's name when it is available, the platform's default
    // family otherwise.
    static QString systemFamily();
    static QString roundedFamily();
    static QString serifFamily();
    static QString messageFamily() { return systemFamily(); }
};

}  // namespace velnor
