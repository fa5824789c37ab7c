#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

#include "tests/support/temporary_folder_guard.h"
#include "workspace/app/application.h"
#include "workspace/app/thread_sanitizer_support.h"
#include "workspace/services/accessible_item_states.h"

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

// Only the suites tests/CMakeLists.txt names as display suites may use the X server; every other
// one runs offscreen, so a busy display cannot fail it.
TEST(TestPlatform, TestsWithoutViewsRunOffscreen) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

// Under `make test` CTest hands a display test one X server of a pool as "id:<number>,slots:1"
// (tests/with_displays.sh); the applications the test starts inherit it.
void useTheDisplayCTestAllotted() {
    const QByteArray allotted = qgetenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    for (const QByteArray& field : allotted.split(',')) {
        if (field.startsWith("id:")) {
            qputenv("DISPLAY", ":" + field.mid(3));
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    velnor::testing::guardTemporaryFolders();
    useTheDisplayCTestAllotted();
    // Listing tests happens at build time, where no display exists.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // The views draw with the renderer the application picks on this machine (the software
    // renderer where there is no graphics hardware), or with OpenGL on the display when the run
    // names it: CTest runs each render suite with both (tests/CMakeLists.txt).
    if (qEnvironmentVariable("VELNOR_TEST_RENDERER") == QLatin1String("opengl")) {
        qputenv("QSG_RHI_BACKEND", "opengl");
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    velnor::configureSceneGraph();
    // CTest picks the platform per test; by hand, the tests need no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    velnor::prepareQtThreadsForThreadSanitizer();
    QGuiApplication app(argc, argv);
    velnor::installAccessibleItemStates();
    return RUN_ALL_TESTS();
}
