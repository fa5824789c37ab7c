#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

// View tests need a GUI application; they run under Xvfb (see the Makefile).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests happens at build time, where no display exists.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
