// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/appearance_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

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

// The families the database was found to serve, or not. families() copies out every family it
// knows, and a scene asks once for each text it draws: the answers hold until the database
// changes (fonts added, the system's configuration reloaded).
QHash<QString, bool>& servedFamilies() {
    static QHash<QString, bool> served;
    static QPointer<QGuiApplication> watched;
    if (watched != qGuiApp) {
        served.clear();
        watched = qGuiApp;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [] { servedFamilies().clear(); });
    }
    return served;
}

bool isServed(const QString& family) {
    auto& served = servedFamilies();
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
    servedFamilies().clear();  // whether or not adding told the application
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
