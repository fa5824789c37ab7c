// The start after a crash says so: the notice names where the report was kept, in either
// appearance, and the keyboard dismisses it. The launch road that finds the crash is walked in
// app_launch_test.cpp.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"

namespace velnor {
namespace {

// No file is created at this path; the tests hand over just the string. Its tail, 4242.ips, is
// what the render test looks for on screen.
const QString kReport = QStringLiteral(
    "/home/ada/.local/share/Velnor/diagnostics/crashes/"
    "Velnor-0b7a3c58-5f3e-4f7e-9d35-4c0d2d6f2a11-4242.ips");

// Members are built in the order declared and destroyed in reverse, so shell comes last: it is
// constructed from store, prompts, updates and placement.
struct CrashNotice : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    DesktopPromptsViewModel prompts;
    UnavailableUpdateService updates;
    InMemoryUserDefaults defaults;
    ScreenWindowPlacement placement;
    ShellViewModel shell{store, prompts, updates, placement};
};

TEST_F(CrashNotice, SaysWhereTheReportIsAndOnlyAfterACrash) {
    EXPECT_FALSE(shell.crashNoticeShown());
    EXPECT_EQ(shell.crashNoticeText(), "");
    QSignalSpy changed(&shell, &ShellViewModel::crashNoticeChanged);
    // An empty path still gives a notice: the sentence stands alone, with no colon and no path
    // after it.
    shell.showCrashNotice({});
    EXPECT_EQ(shell.crashNoticeText(),
              "The last time Velnor ran, it quit unexpectedly. Nothing was sent.");
    shell.showCrashNotice(kReport);
    // The second call replaces the text while the first notice is still up, and the path goes on a
    // line of its own.
    EXPECT_TRUE(shell.crashNoticeText().endsWith(":\n" + kReport));
    shell.dismissCrashNotice();
    shell.dismissCrashNotice();
    EXPECT_FALSE(shell.crashNoticeShown());
    // Two shows and the first dismissal make three signals. The second dismissal finds nothing to
    // take away and must stay silent, or the count would be 4.
    EXPECT_EQ(changed.count(), 3);
}

using CrashNoticeRenders = CrashNotice;

TEST_F(CrashNoticeRenders, TheNoticeInEitherAppearanceAndOkByKeyboard) {
    for (const bool dark : {false, true}) {
        // The notice is up before any QML exists, so the dialog has to open from the state it
        // finds at creation, not from a later change signal.
        shell.showCrashNotice(kReport);
        InMemoryUserDefaults appearanceDefaults;
        AppearanceController appearance(appearanceDefaults);
        appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        appearance.applyToApplication();
        QQmlEngine engine;
        DesignTheme::attach(engine, appearance);
        QQuickWindow window;
        window.resize(900, 600);
        window.setColor(dark ? QColor(0x24, 0x25, 0x29) : Qt::white);
        QQmlComponent component(&engine);
        // The id is needed because a plain "shell: shell" inside the dialog would bind the
        // property to itself. The URL serves as the base for resolving names in the inline text.
        component.setData(
            "import QtQuick\nimport Velnor\n"
            "Item { id: host; required property ShellViewModel shell\n"
            "  CrashNoticeDialog { shell: host.shell } }\n",
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/CrashNoticeHost.qml")));
        std::unique_ptr<QObject> host(
            component.createWithInitialProperties({{"shell", QVariant::fromValue(&shell)}}));
        auto* item = qobject_cast<QQuickItem*>(host.get());
        ASSERT_NE(item, nullptr) << component.errorString().toStdString();
        // This sets the visual parent; the unique_ptr still owns the item and, declared after
        // window and engine, is destroyed before them.
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* dialog = host->findChild<QObject*>(QStringLiteral("crash-notice"));
        ASSERT_NE(dialog, nullptr);
        // A popup reports opened once its enter transition has ended, so the capture and the key
        // press don't meet a half-shown dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
        const QString name =
            dark ? QStringLiteral("crash-notice-dark") : QStringLiteral("crash-notice-light");
        testing_render::expectReadable({"Velnor quit unexpectedly", "nothing was sent", "4242.ips"},
                                       name)(window, *item);
        testing_render::save(window.grabWindow(), name);
        // The OK button has the focus: Space presses it.
        auto* focused = window.activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QStringLiteral("crash-notice-ok"));
        QTest::keyClick(&window, Qt::Key_Space);
        // The dismissal also resets the shared shell, so the dark pass starts with no notice left
        // from the light one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.crashNoticeShown(); }));
    }
}

}  // namespace
}  // namespace velnor
