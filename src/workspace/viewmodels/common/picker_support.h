#pragma once

// Whether a picker of QtQuick.Dialogs can be opened. Where the desktop offers no file dialog of
// its own, Qt makes its own implementation from QML files of its dialogs module; when one of the
// modules those files import is not installed, the dialog is left without an implementation and
// Qt 6.4 dereferences it as soon as the dialog opens, which ends the process. The views ask here
// first and never open a picker that cannot be made (that answers as a cancelled picker).
//
//   const problem = Pickers.problem("FileDialog")
//   if (problem.length > 0) viewModel.pickerFailed(problem); else dialog.open()

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QQmlEngine;
class QJSEngine;

namespace velnor {

class PickerSupport : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Pickers)
    QML_SINGLETON
    // Where a picker opens: the person's home folder, not the folder the process started in.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

  public:
    // Where Qt keeps the QML implementations of its dialogs.
    static const QUrl kQtImplementations;

    static PickerSupport* create(QQmlEngine* engine, QJSEngine*);
    // `implementations` in place of Qt's folder, for tests of a broken installation.
    static void useImplementations(QQmlEngine& engine, const QUrl& implementations);

    PickerSupport(QQmlEngine* engine, QUrl implementations, QObject* parent = nullptr);

    // Empty when the dialog type ("FileDialog", "FolderDialog", ...) can be made; otherwise why
    // not, for the log. Worked out once per type and engine.
    Q_INVOKABLE QString problem(const QString& dialogType);
    // Called as a picker shows. Qt's own picker (where the desktop offers none) draws its current
    // row as a pale wash of the highlight colour but writes it in the highlighted-text colour,
    // which is made for a full highlight: white on pale blue. Its rows take the application's
    // accent as the highlight and the picker's own text colour on it. A desktop's dialog is left
    // as it is.
    Q_INVOKABLE void makeRowsReadable(QObject* dialog) const;
    static QUrl startFolder();

  private:
    QQmlEngine* engine_;
    QUrl implementations_;
    QHash<QString, QString> answers_;
};

}  // namespace velnor
