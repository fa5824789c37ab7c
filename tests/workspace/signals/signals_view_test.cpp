// The signals tab and the files tab on screen over the fixture workspace, in the light and the
// dark appearance.
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_files_store.h"
#include "core/stores/workspace/workspace_signals_store.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"
#include "workspace/viewmodels/signals/signals_tab_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

struct TabRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    SignalsTabViewModel signalsTab{WorkspaceSignalsStore::over(store)};
    FilesTabViewModel files{{WorkspaceFilesStore::over(store), {}}};
};

TEST_F(TabRenders, SignalsAndFilesInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const auto onPanel = [dark](QQuickItem& item) {
            item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : Qt::white);
        };
        save(capture(dark, "qml/signals/SignalsTabView.qml",
                     {{"viewModel", QVariant::fromValue(&signalsTab)}}, {1100, 800}, onPanel),
             "signals-tab" + suffix);
        save(capture(dark, "qml/files/FilesTabView.qml",
                     {{"viewModel", QVariant::fromValue(&files)}}, {1200, 800}, onPanel),
             "files-tab" + suffix);
    }
    EXPECT_FALSE(signalsTab.showsNotice());
    EXPECT_TRUE(files.hasDetail());
}

}  // namespace
}  // namespace velnor
