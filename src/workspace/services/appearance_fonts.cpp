// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/appearance_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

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

QString availableOr(const char* family) {
    const QString name = QString::fromLatin1(family);
    if (QFontDatabase::families().contains(name))
        return name;
    return QGuiApplication::font().family();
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

}  // namespace velnor
