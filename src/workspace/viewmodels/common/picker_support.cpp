/*
 * Decides whether a dialog can be made by compiling its QML implementation without creating an
 * object, and keeps the answer per dialog type. The folder the implementations come from is read
 * once, when the engine's singleton is created, from a property set on that engine. A separate
 * step recolours the palette of a Qt-made picker once it is a child of its parent window.
 */
#include "workspace/viewmodels/common/picker_support.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWindow>
#include <utility>

namespace velnor {

namespace {

constexpr const char* kImplementationsProperty = "_velnorPickerImplementations";

}  // namespace

// The closing slash matters: resolved() replaces whatever follows the last slash, so
// "FileDialog.qml" lands inside the folder; without it, "qml" itself would be replaced. A folder
// given to useImplementations() needs the slash too.
const QUrl PickerSupport::kQtImplementations(
    QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/"));

PickerSupport* PickerSupport::create(QQmlEngine* engine, QJSEngine*) {
    const QUrl set = engine->property(kImplementationsProperty).toUrl();
    return new PickerSupport(engine, set.isEmpty() ? kQtImplementations : set);
}

// Has to run before the engine first uses the singleton, since create() copies the folder.
void PickerSupport::useImplementations(QQmlEngine& engine, const QUrl& implementations) {
    engine.setProperty(kImplementationsProperty, implementations);
}

PickerSupport::PickerSupport(QQmlEngine* engine, QUrl implementations, QObject* parent)
    : QObject(parent), engine_(engine), implementations_(std::move(implementations)) {}

QUrl PickerSupport::startFolder() {
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

void PickerSupport::makeRowsReadable(QObject* dialog) const {
    auto* window = dialog ? dialog->property("parentWindow").value<QWindow*>() : nullptr;
    if (!window)
        return;
    // Qt's own implementation is a popup of the window it opens in, made its child as it shows.
    for (QObject* child : window->children()) {
        if (!child->inherits("QQuickFileDialogImpl") && !child->inherits("QQuickFolderDialogImpl"))
            continue;
        auto* palette = child->property("palette").value<QObject*>();
        if (!palette)
            continue;
        palette->setProperty("highlight", QGuiApplication::palette().color(QPalette::Highlight));
        palette->setProperty("highlightedText", palette->property("text").value<QColor>());
    }
}

QString PickerSupport::problem(const QString& dialogType) {
    // Failures are kept as well, so a module installed later goes unnoticed for this object's
    // life.
    if (const auto known = answers_.constFind(dialogType); known != answers_.cend())
        return *known;
    // The name becomes part of a URL, so only plain names pass: "FileDialog" does, "../FileDialog"
    // does not.
    static const QRegularExpression typeName(QStringLiteral("^[A-Z][A-Za-z]*Dialog$"));
    QString answer;
    if (!engine_ || !typeName.match(dialogType).hasMatch()) {
        answer = QStringLiteral("no dialog type \"%1\"").arg(dialogType);
    } else {
        // The implementations' own resources come with the module that registers them.
        QQmlComponent module(engine_);
        module.setData("import QtQml\nimport QtQuick.Dialogs.quickimpl\nQtObject {}\n",
                       QUrl(QStringLiteral("qrc:/velnor-picker-support/check.qml")));
        // Compiling resolves every import of the implementation; nothing is made.
        QQmlComponent implementation(
            engine_, implementations_.resolved(QUrl(dialogType + QStringLiteral(".qml"))));
        // The module's error comes first, since the implementation depends on its resources.
        if (module.isError())
            answer = module.errorString().trimmed();
        else if (implementation.isError())
            answer = implementation.errorString().trimmed();
        else if (!implementation.isReady())
            answer = QStringLiteral("%1 did not load").arg(implementation.url().toString());
    }
    answers_.insert(dialogType, answer);
    return answer;
}

}  // namespace velnor
