// Every QML module the application's views import is installed, and so is every module of the
// dialogs Qt makes for the pickers the views open. Loading a view resolves only the imports of
// the files it loads; Qt's own dialog files are compiled only when a dialog is first opened,
// where a missing module used to end the process.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

#include "tests/workspace/broken_dialog_implementations.h"
#include "workspace/viewmodels/common/picker_support.h"

namespace velnor {
namespace {

const QString kModuleRoot = QStringLiteral(":/qt/qml/Velnor/");

// File name (from the module's root) and text of every QML file of the application.
QMap<QString, QString> projectQml() {
    QMap<QString, QString> files;
    QDirIterator it(kModuleRoot, {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName().mid(kModuleRoot.size()),
                         QString::fromUtf8(file.readAll()));
    }
    return files;
}

// Module imports ("import QtQuick.Dialogs", "import Qt.labs.qmlmodels 1.0 as M"); folder imports
// in quotes are the project's own files.
QSet<QString> moduleImports(const QString& text) {
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*)\s*(?:[\d.]+)?\s*(?:as\s+\w+)?\s*;?\s*$)"),
        QRegularExpression::MultilineOption);
    QSet<QString> modules;
    for (auto match = line.globalMatch(text); match.hasNext();)
        modules.insert(match.next().captured(1));
    return modules;
}

// Why `module` cannot be imported; empty when it can.
QString importProblem(QQmlEngine& engine, const QString& module) {
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module).toUtf8(),
                      QUrl(QStringLiteral("qrc:/velnor-import-check/check.qml")));
    return component.isError() ? component.errorString().trimmed() : QString();
}

TEST(QmlModules, EveryModuleTheViewsImportIsInstalled) {
    const auto files = projectQml();
    ASSERT_GT(files.size(), 100);
    QMap<QString, QStringList> importedBy;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        for (const QString& module : moduleImports(file.value()))
            importedBy[module] << file.key();
    EXPECT_TRUE(importedBy.contains(QStringLiteral("QtQuick.Dialogs")));
    QQmlEngine engine;
    for (auto module = importedBy.cbegin(); module != importedBy.cend(); ++module) {
        const QString problem = importProblem(engine, module.key());
        EXPECT_TRUE(problem.isEmpty())
            << module.key().toStdString() << " (imported by "
            << module.value().first().toStdString() << "): " << problem.toStdString();
    }
}

// The dialogs the views declare, by type name, with a file that declares each.
QMap<QString, QString> declaredDialogs() {
    static const QRegularExpression declared(QStringLiteral(R"(\b([A-Z][A-Za-z]*Dialog)\s*\{)"));
    QMap<QString, QString> dialogs;
    const auto files = projectQml();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!moduleImports(file.value()).contains(QStringLiteral("QtQuick.Dialogs")))
            continue;
        for (auto match = declared.globalMatch(file.value()); match.hasNext();)
            dialogs.insert(match.next().captured(1), file.key());
    }
    return dialogs;
}

TEST(QmlModules, TheDialogsOfEveryPickerCanBeMade) {
    const auto dialogs = declaredDialogs();
    ASSERT_TRUE(dialogs.contains(QStringLiteral("FileDialog")));
    ASSERT_TRUE(dialogs.contains(QStringLiteral("FolderDialog")));
    QQmlEngine engine;
    PickerSupport pickers(&engine, PickerSupport::kQtImplementations);
    for (auto dialog = dialogs.cbegin(); dialog != dialogs.cend(); ++dialog)
        EXPECT_EQ(pickers.problem(dialog.key()).toStdString(), "")
            << dialog.key().toStdString() << " of " << dialog.value().toStdString();
}

// A dialog whose implementation imports a module that is not installed is named as such, as is
// a type that is no dialog; the answer is kept.
TEST(QmlModules, APickerThatCannotBeMadeSaysWhy) {
    testing_workspace::BrokenDialogImplementations folder;
    ASSERT_TRUE(folder.written);
    QQmlEngine engine;
    PickerSupport pickers(&engine, folder.url());
    const QString problem = pickers.problem(QStringLiteral("FileDialog"));
    EXPECT_TRUE(problem.contains(QLatin1String(folder.kMissingModule))) << problem.toStdString();
    EXPECT_TRUE(pickers.problem(QStringLiteral("FolderDialog")).contains("FolderDialog.qml"));
    EXPECT_FALSE(pickers.problem(QStringLiteral("../FileDialog")).isEmpty());
    ASSERT_TRUE(QFile::remove(folder.path()));
    EXPECT_EQ(pickers.problem(QStringLiteral("FileDialog")), problem);
}

}  // namespace
}  // namespace velnor
