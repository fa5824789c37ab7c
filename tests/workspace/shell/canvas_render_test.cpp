// Renders the canvas's new views in the light and the dark appearance to PNG, to be looked at:
// the detail column with its header and refresh button, the agent profile overlay, the
// update-ready card and the account menu card.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "workspace/app/workspace_canvas_factory.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// A view model's text as its view reads it.
QString shownText(const QObject& viewModel, const char* property) {
    const QString value = viewModel.property(property).toString();
    EXPECT_FALSE(value.isEmpty()) << property;
    return value;
}

class StagedUpdate final : public UpdateServicing {
  public:
    std::optional<std::string> stagedUpdateVersion() const override { return "2.4.1"; }
    bool canInstallStagedUpdate() const override { return true; }
    void installStagedUpdate() override {}
    void checkForUpdates() override {}
    [[nodiscard]] ObservationToken observe(
        std::function<void(UpdateServiceAspect)> callback) override {
        return changes.observe(std::move(callback));
    }
    Observable<UpdateServiceAspect> changes;
};

struct CanvasRenders : testing_workspace::WorkspaceStoreFixture {
    StagedUpdate updates;
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::unique_ptr<WorkspaceCanvasViewModel> canvasOwner = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
    });
    WorkspaceCanvasViewModel& canvas = *canvasOwner;
};

TEST_F(CanvasRenders, TheCanvasViewsInEitherAppearance) {
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.role = "Finds what the team needs, and says where it came from";
    scout.isAgent = true;
    scout.avatarStyle = WorkspaceMember::AvatarStyle::coral;
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        store->selectTab(WorkspaceTab::files);
        save(capture(dark, "qml/shell/WorkspaceDetailView.qml",
                     {{"canvas", QVariant::fromValue(&canvas)}}, {900, 600}, {},
                     expectReadable({shownText(canvas, "headerTitle")}, "canvas-detail-column" + suffix)),
             "canvas-detail-column" + suffix);
        store->setPresentedAgentProfile(scout);
        save(capture(dark, "qml/passport/AgentProfileOverlay.qml",
                     {{"viewModel", QVariant::fromValue(canvas.profileOverlay())}}, {700, 560}, {},
                     expectReadable({"Scout", "Agent passport"}, "canvas-agent-profile" + suffix)),
             "canvas-agent-profile" + suffix);
        store->setPresentedAgentProfile(std::nullopt);
        save(capture(dark, "qml/shell/UpdateReadyCard.qml",
                     {{"viewModel", QVariant::fromValue(canvas.updateCard())}}, {236, 230}, {},
                     expectReadable({shownText(*canvas.updateCard(), "title")},
                                    "canvas-update-card" + suffix)),
             "canvas-update-card" + suffix);
        save(capture(dark, "qml/workspace_menu/AccountMenuCard.qml",
                     {{"viewModel", QVariant::fromValue(canvas.accountMenu())}}, {252, 520}, {},
                     expectReadable({shownText(*canvas.accountMenu(), "name"), "Sign Out"},
                                    "canvas-account-menu" + suffix)),
             "canvas-account-menu" + suffix);
    }
}

// A click beside the card closes the overlay; a click on the card does not.
TEST_F(CanvasRenders, AClickBesideTheProfileCardClosesItAndOneOnTheCardDoesNot) {
    WorkspaceMember scout;
    scout.id = Uuid::random();
    scout.name = "Scout";
    scout.isAgent = true;
    store->setPresentedAgentProfile(scout);
    bool keptByCardClick = false;
    capture(false, "qml/passport/AgentProfileOverlay.qml",
            {{"viewModel", QVariant::fromValue(canvas.profileOverlay())}}, {700, 560}, {},
            [&](QQuickWindow& window, QQuickItem&) {
                QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(350, 280));
                keptByCardClick = store->presentedAgentProfile().has_value();
                QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
            });
    EXPECT_TRUE(keptByCardClick);
    EXPECT_FALSE(store->presentedAgentProfile());
}

}  // namespace
}  // namespace velnor
