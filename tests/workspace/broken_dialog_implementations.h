#pragma once

// Qt's dialog implementations as a machine without one of their modules has them: a folder whose
// FileDialog.qml imports a module that is not installed (and which has no FolderDialog.qml).

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace velnor::testing_workspace {

struct BrokenDialogImplementations {
    static constexpr const char* kMissingModule = "Velnor.NotInstalled";
    QTemporaryDir folder;
    bool written = false;

    BrokenDialogImplementations() {
        QFile file(path());
        written = folder.isValid() && file.open(QIODevice::WriteOnly) &&
                  file.write(QByteArray("import QtQuick\nimport ") + kMissingModule +
                             "\nItem {}\n") > 0;
    }
    QString path() const { return folder.filePath(QStringLiteral("FileDialog.qml")); }
    // The folder, as the pickers take it.
    QUrl url() const { return QUrl::fromLocalFile(folder.path() + QStringLiteral("/")); }
};

}  // namespace velnor::testing_workspace
