// Files → Attach on screen, as a person uses it: the picker opens (Qt's own dialog, as on a
// desktop that offers none) in the home folder, its current row readable, and Escape closes it;
// a picker that cannot be made is said in a toast and never opened, which used to end the
// process.
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_files_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/broken_dialog_implementations.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/common/picker_support.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"

namespace velnor {
namespace {

struct AttachPicker : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    FilesTabViewModel files{{WorkspaceFilesStore::over(store), {}}};
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> tab;

    QQuickItem* show() {
        DesignTheme::attach(engine, appearance);
        window.resize(1200, 800);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/files/FilesTabView.qml")));
        tab.reset(
            component.createWithInitialProperties({{"viewModel", QVariant::fromValue(&files)}}));
        auto* item = qobject_cast<QQuickItem*>(tab.get());
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        return item;
    }
    void clickAttach(QQuickItem& root) {
        auto* attach = root.findChild<QQuickItem*>(QStringLiteral("files-attach"));
        ASSERT_NE(attach, nullptr);
        const QPointF centre =
            attach->mapToScene(QPointF(attach->width() / 2, attach->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    QObject* picker(QQuickItem& root) {
        return root.findChild<QObject*>(QStringLiteral("files-attach-picker"));
    }
};

TEST_F(AttachPicker, AttachOpensThePickerAndEscapeClosesIt) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    clickAttach(*root);
    QObject* dialog = picker(*root);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }));
    EXPECT_FALSE(store->toastMessage().has_value());
    // It opens in the home folder, not in the folder the process was started in.
    const auto home =
        QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    ASSERT_NE(home, QUrl::fromLocalFile(QDir::currentPath()));
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), home);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(files.rows()->rowCount() > 0) << "the tab is still there";
}

// The hint under the pointer goes with the click that opens the picker, and stays gone after the
// picker closes while the pointer rests on the button; it comes back once the pointer has left.
TEST_F(AttachPicker, AttachsHintGoesWithTheClickUntilThePointerLeaves) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* attach = root->findChild<QQuickItem*>(QStringLiteral("files-attach"));
    ASSERT_NE(attach, nullptr);
    QQmlExpression hint(qmlContext(attach), attach, QStringLiteral("ToolTip.visible"));
    const auto hinted = [&] { return hint.evaluate().toBool(); };
    const QPoint centre =
        attach->mapToScene(QPointF(attach->width() / 2, attach->height() / 2)).toPoint();
    // From elsewhere first: a move to where the pointer already is (the last test's click) is
    // dropped.
    QTest::mouseMove(&window, QPoint(4, window.height() - 4));
    QTest::mouseMove(&window, centre);
    ASSERT_TRUE(QTest::qWaitFor(hinted)) << "the hint shows under the pointer";
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
    QObject* dialog = picker(*root);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }));
    EXPECT_FALSE(hinted()) << "the hint is drawn over the open picker";
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    QTest::mouseMove(&window, centre + QPoint(1, 0));
    EXPECT_FALSE(hinted()) << "the pointer has not left the button";
    QTest::mouseMove(&window, QPoint(4, window.height() - 4));
    QTest::mouseMove(&window, centre);
    EXPECT_TRUE(QTest::qWaitFor(hinted)) << "the hint comes back once the pointer returns";
}

// The picker's current row, moved there by the keyboard, reads clearly in both appearances: its
// file name and details stand out from the row's highlight as body text must (4.5:1). Qt's own
// picker, as on a desktop that offers none, wrote them white on a pale wash of blue.
TEST_F(AttachPicker, ThePickersHighlightedRowReadsClearly) {
    // The application's colours, as the application sets them, for this test only.
    struct PaletteBack {
        QPalette before = QGuiApplication::palette();
        ~PaletteBack() { QGuiApplication::setPalette(before); }
    } back;
    appearance.applyToApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"agenda.txt", "budget.txt", "contract.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
    }
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto highlighted = [&]() -> QQuickItem* {
        for (QQuickItem* item : testing_render::itemTree(window.contentItem()))
            if (item->inherits("QQuickFileDialogDelegate") && item->isVisible() &&
                item->property("highlighted").toBool())
                return item;
        return nullptr;
    };
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        appearance.setMode(QString::fromLatin1(mode));
        clickAttach(*root);
        QObject* dialog = picker(*root);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }));
        // Gone to the folder with the files, the keyboard moves the highlight down a row.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
        QString from;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* row = highlighted();
            from = row ? row->property("fileName").toString() : QString();
            return from.endsWith(QStringLiteral(".txt"));
        }));
        QTest::keyClick(&window, from == QStringLiteral("contract.txt") ? Qt::Key_Up : Qt::Key_Down);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            row = highlighted();
            return row && row->property("fileName").toString() != from;
        })) << "the keyboard does not move the highlight";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !row->property("down").toBool(); }));
        const QImage image = window.grabWindow();
        int texts = 0;
        for (QQuickItem* text : testing_render::itemTree(row)) {
            if (!text->inherits("QQuickText") || !text->isVisible() ||
                text->property("text").toString().isEmpty())
                continue;
            ++texts;
            const QRectF area = text->mapRectToScene(text->boundingRect());
            EXPECT_GE(testing_render::contrastWithin(image, area, image.devicePixelRatio()), 4.5)
                << "\"" << text->property("text").toString().toStdString() << "\"";
        }
        EXPECT_GE(texts, 2) << "the name and the details";
        QTest::keyClick(&window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    }
}

// As a cancelled picker: nothing opens, nothing is attached and nothing is said.
TEST_F(AttachPicker, APickerThatCannotBeMadeChangesNothingVisibly) {
    testing_workspace::BrokenDialogImplementations implementations;
    ASSERT_TRUE(implementations.written);
    PickerSupport::useImplementations(engine, implementations.url());
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    for (int click = 0; click < 2; ++click) {
        clickAttach(*root);
        EXPECT_EQ(store->toastMessage(), std::nullopt);
        EXPECT_TRUE(store->state().attachments.empty());
        EXPECT_EQ(picker(*root), nullptr);
    }
}

}  // namespace
}  // namespace velnor
