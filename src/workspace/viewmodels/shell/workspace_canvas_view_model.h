#pragma once

// The content area of the main canvas and the small views around it. The area holds the
// secondary panel, which shows the plugins and skills page, the connectors sub-page or the
// workspace detail column; the detail column shows a header strip above the page the user looks
// at, chosen from the store in a fixed order of precedence. Pages whose views this build lacks
// are named by a placeholder, never drawn blank.
//
// It also holds the view models of the views the canvas places (the refresh button, the agent
// profile overlay, the update-ready card, the account menu card, the pages of the detail column),
// each made by the composition root over its own concern of the store and handed in.

#define VELNOR_CORE_HEADER "workspace/support/secondary_panel_view_model.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/design/seamless_workspace_geometry.h"
#include "workspace/viewmodels/board/issue_board_view_model.h"
#include "workspace/viewmodels/calendar/calendar_tab_view_model.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"
#include "workspace/viewmodels/directory/avatar_gallery_view_model.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"
#include "workspace/viewmodels/passport/agent_profile_overlay_view_model.h"
#include "workspace/viewmodels/people/invite_window_view_model.h"
#include "workspace/viewmodels/people/people_access_view_model.h"
#include "workspace/viewmodels/shell/update_ready_card_view_model.h"
#include "workspace/viewmodels/shell/workspace_refresh_button_view_model.h"
#include "workspace/viewmodels/signals/signals_tab_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_header_view_model.h"

namespace velnor {

// The page of the detail column, first rule that holds: the new-message surface, then the
// avatar gallery, agent directory, people and marketplace pages, then the selected tab (the
// channel tab shows the issue board for a board channel, else the conversation).
enum class WorkspaceDetailPage {
    newMessage,
    avatarGallery,
    agentDirectory,
    people,
    marketplace,
    issueBoard,
    conversation,
    files,
    calendar,
    signalsTab,
};
WorkspaceDetailPage workspaceDetailPage(const WorkspaceCanvasStore& store);

class WorkspaceCanvasViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the canvas.")
    Q_PROPERTY(PanelPage panelPage READ panelPageKind NOTIFY pageChanged)
    // Whether the connectors page is drawn: the pane's host is active on the connectors
    // destination as last drawn. Otherwise the page shows nothing.
    Q_PROPERTY(bool connectorsHostActive READ connectorsHostActive NOTIFY pageChanged)
    // The detail column's page.
    Q_PROPERTY(DetailPage detailPage READ detailPageKind NOTIFY pageChanged)
    // Whether this build has the view of the page shown; otherwise the placeholder names it.
    Q_PROPERTY(bool pageBuilt READ pageBuilt NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    // Who the connectors and plugins pages belong to: the mounted workspace and its mount. Another
    // workspace or a new mount makes them anew; empty while nothing is mounted.
    Q_PROPERTY(QString pageIdentity READ pageIdentity NOTIFY pageChanged)
    Q_PROPERTY(bool newMessageActive READ newMessageActive NOTIFY pageChanged)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY settingsChanged)
    Q_PROPERTY(double headerHeight READ headerHeight CONSTANT)
    // The header strip's title: the selected channel's name.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY pageChanged)
    // The primary page's invisible focus target: present when the canvas gives one, focused
    // exactly when the window's focus anchor is that target.
    Q_PROPERTY(bool hasPrimaryFocusTarget READ hasPrimaryFocusTarget NOTIFY pageChanged)
    Q_PROPERTY(bool primaryFocusRequested READ primaryFocusRequested NOTIFY primaryFocusChanged)
    // From the window's layout decision: the secondary content has room for two columns, and an
    // inspector a page shows stands beside its content rather than over the whole detail area.
    Q_PROPERTY(bool twoColumnContent READ twoColumnContent NOTIFY layoutChanged)
    Q_PROPERTY(bool inspectorBesideContent READ inspectorBesideContent NOTIFY layoutChanged)
    // The width range of an inspector beside the content (0 when it takes the whole area).
    Q_PROPERTY(double inspectorMinimumWidth READ inspectorMinimumWidth NOTIFY layoutChanged)
    Q_PROPERTY(double inspectorMaximumWidth READ inspectorMaximumWidth NOTIFY layoutChanged)

    Q_PROPERTY(WorkspaceRefreshButtonViewModel* refreshButton READ refreshButton CONSTANT)
    Q_PROPERTY(AgentProfileOverlayViewModel* profileOverlay READ profileOverlay CONSTANT)
    Q_PROPERTY(AgentPassportViewModel* passport READ passport CONSTANT)
    Q_PROPERTY(UpdateReadyCardViewModel* updateCard READ updateCard CONSTANT)
    Q_PROPERTY(AccountMenuCardViewModel* accountMenu READ accountMenu CONSTANT)
    Q_PROPERTY(WorkspaceHeaderViewModel* header READ header CONSTANT)
    // The template gallery the canvas lays over everything while it is presented.
    Q_PROPERTY(OnboardingViewModel* onboarding READ onboarding CONSTANT)
    Q_PROPERTY(AgentMarketplaceViewModel* marketplace READ marketplace CONSTANT)
    // The people page and the invite window laid over the window while it is presented.
    Q_PROPERTY(PeopleAccessViewModel* people READ people CONSTANT)
    Q_PROPERTY(InviteWindowViewModel* invite READ invite CONSTANT)
    Q_PROPERTY(AgentDirectoryViewModel* directory READ directory CONSTANT)
    Q_PROPERTY(AvatarGalleryViewModel* gallery READ gallery CONSTANT)
    // The calendar tab's page.
    Q_PROPERTY(CalendarTabViewModel* calendar READ calendar CONSTANT)
    Q_PROPERTY(SignalsTabViewModel* signalsTab READ signalsTab CONSTANT)
    Q_PROPERTY(FilesTabViewModel* files READ files CONSTANT)
    Q_PROPERTY(IssueBoardViewModel* board READ board CONSTANT)
    // The pages of the secondary panel; null in a canvas built without them.
    Q_PROPERTY(ConnectorsSectionViewModel* connectors READ connectors CONSTANT)
    Q_PROPERTY(PluginsSkillsPageViewModel* pluginsSkills READ pluginsSkills CONSTANT)

  public:
    // The page of the secondary panel, as QML tells them apart.
    enum class PanelPage { WorkspaceDetail, PluginsAndSkills, Connectors };
    Q_ENUM(PanelPage)
    // Where the connectors page puts an inspector it is given: below its content or beside it.
    enum class ConnectorsContentLayout { Stacked, BesideContent };
    Q_ENUM(ConnectorsContentLayout)
    // The page of the detail column, as QML tells them apart.
    enum class DetailPage {
        NewMessage = int(WorkspaceDetailPage::newMessage),
        AvatarGallery = int(WorkspaceDetailPage::avatarGallery),
        AgentDirectory = int(WorkspaceDetailPage::agentDirectory),
        People = int(WorkspaceDetailPage::people),
        Marketplace = int(WorkspaceDetailPage::marketplace),
        IssueBoard = int(WorkspaceDetailPage::issueBoard),
        Conversation = int(WorkspaceDetailPage::conversation),
        Files = int(WorkspaceDetailPage::files),
        Calendar = int(WorkspaceDetailPage::calendar),
        SignalsTab = int(WorkspaceDetailPage::signalsTab),
    };
    Q_ENUM(DetailPage)

    // The view models the canvas places; it takes those it owns as its children.
    struct Pages {
        std::unique_ptr<WorkspaceRefreshButtonViewModel> refreshButton;
        std::unique_ptr<AgentProfileOverlayViewModel> profileOverlay;
        std::unique_ptr<AgentPassportViewModel> passport;
        std::unique_ptr<UpdateReadyCardViewModel> updateCard;
        std::unique_ptr<AccountMenuCardViewModel> accountMenu;
        std::unique_ptr<WorkspaceHeaderViewModel> header;
        std::unique_ptr<OnboardingViewModel> onboarding;
        std::unique_ptr<AgentMarketplaceViewModel> marketplace;
        std::unique_ptr<PeopleAccessViewModel> people;
        std::unique_ptr<InviteWindowViewModel> invite;
        std::unique_ptr<AgentDirectoryViewModel> directory;
        std::unique_ptr<AvatarGalleryViewModel> gallery;
        std::unique_ptr<CalendarTabViewModel> calendar;
        std::unique_ptr<SignalsTabViewModel> signalsTab;
        std::unique_ptr<FilesTabViewModel> files;
        std::unique_ptr<IssueBoardViewModel> board;
        // The secondary panel's pages, owned by the caller; the canvas tells them what the
        // pane shows and hears their selections.
        ConnectorsSectionViewModel* connectors = nullptr;
        PluginsSkillsPageViewModel* pluginsSkills = nullptr;
    };

    struct Dependencies {
        std::shared_ptr<WorkspaceCanvasStore> store;
        // The workspace menu's context of the mounted workspace; none while nothing is mounted.
        std::function<std::optional<WorkspaceTenantNavigationContext>()> tenantContext;
        // The user's reduce-motion preference.
        std::function<bool()> reduceMotion;
        Pages pages;
    };

    explicit WorkspaceCanvasViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~WorkspaceCanvasViewModel() override;

    PanelPage panelPageKind() const;
    bool connectorsHostActive() const {
        return connectorsHost_ && connectorsHost_->isActive() &&
               connectorsHost_->activeDestination && connectorsHost_->activeDestination->asConnectors();
    }
    // "workspaceDetail", "pluginsAndSkills" or "connectors", for the log and tests.
    QString panelPage() const;
    DetailPage detailPageKind() const;
    // WorkspaceDetailPage's name of the page, for the log and tests.
    QString detailPage() const;
    bool pageBuilt() const;
    QString pageTitle() const;
    QString pageIdentity() const;
    bool newMessageActive() const;
    int themeIndex() const;
    double headerHeight() const { return 76; }
    QString headerTitle() const;
    bool hasPrimaryFocusTarget() const;
    bool primaryFocusRequested() const;
    bool twoColumnContent() const;
    bool inspectorBesideContent() const { return layout_.showsInspectorBesideContent(); }
    double inspectorMinimumWidth() const {
        const auto& range = layout_.inspectorPresentation.trailingInspectorRange;
        return range ? range->lower : 0;
    }
    double inspectorMaximumWidth() const {
        const auto& range = layout_.inspectorPresentation.trailingInspectorRange;
        return range ? range->upper : 0;
    }
    // Beside only with an inspector, where the decision puts an inspector beside the content.
    static ConnectorsContentLayout connectorsContentLayout(
        const SeamlessWorkspaceGeometry::Decision& geometry, bool hasInspector) {
        return hasInspector && geometry.showsInspectorBesideContent()
                   ? ConnectorsContentLayout::BesideContent
                   : ConnectorsContentLayout::Stacked;
    }
    // The same for the window's decision now (read again on `layoutChanged`).
    Q_INVOKABLE ConnectorsContentLayout connectorsContentLayout(bool hasInspector) const {
        return connectorsContentLayout(layout_, hasInspector);
    }
    // The main frame hands its decision down whenever the window or the sidebar changes.
    void setLayoutDecision(const SeamlessWorkspaceGeometry::Decision& decision);
    const SeamlessWorkspaceGeometry::Decision& layoutDecision() const { return layout_; }

    WorkspaceRefreshButtonViewModel* refreshButton() const { return refreshButton_; }
    AgentProfileOverlayViewModel* profileOverlay() const { return profileOverlay_; }
    AgentPassportViewModel* passport() const { return passport_; }
    UpdateReadyCardViewModel* updateCard() const { return updateCard_; }
    AccountMenuCardViewModel* accountMenu() const { return accountMenu_; }
    WorkspaceHeaderViewModel* header() const { return header_; }
    OnboardingViewModel* onboarding() const { return onboarding_; }
    AgentMarketplaceViewModel* marketplace() const { return marketplace_; }
    PeopleAccessViewModel* people() const { return people_; }
    InviteWindowViewModel* invite() const { return invite_; }
    AgentDirectoryViewModel* directory() const { return directory_; }
    AvatarGalleryViewModel* gallery() const { return gallery_; }
    CalendarTabViewModel* calendar() const { return calendar_; }
    SignalsTabViewModel* signalsTab() const { return signalsTab_; }
    FilesTabViewModel* files() const { return files_; }
    IssueBoardViewModel* board() const { return board_; }
    ConnectorsSectionViewModel* connectors() const { return connectors_; }
    PluginsSkillsPageViewModel* pluginsSkills() const { return pluginsSkills_; }
    SecondaryPanelViewModel& panel() { return panel_; }

    // Escape inside a page of the secondary panel: back through the pane's navigation.
    Q_INVOKABLE void escapeSecondaryPage();

    // Escape on the plugins and skills page: back to the files tab.
    Q_INVOKABLE void exitPanelPage();
    // The connectors page came on screen, or was made anew for another tenant.
    Q_INVOKABLE void panelAppeared();
    // The find key on the connectors page, with the keyboard modifiers held (Qt's flags):
    // whether it was handled; the key goes on to other handlers otherwise.
    Q_INVOKABLE bool findKeyPressed(int modifiers);
    // The connectors page's title took the keyboard focus.
    Q_INVOKABLE void connectorsHeadingFocused();
    // The keyboard left the primary content's focus target: where the pane's focus state stood
    // on the primary content, it is empty from then on.
    Q_INVOKABLE void primaryFocusLeft();
    // The workspace menu's context may have changed (a workspace mounted or gone, or the
    // context given only after the canvas was made): the pane is drawn again on it.
    void tenantContextChanged();

  signals:
    void pageChanged();
    // The pane's focus state moved to the connectors page's title ("heading"), or to a connector
    // row or capsule ("row" with its connector id): the page moves keyboard focus there.
    void connectorFocusRequested(const QString& target, const QString& connectorID);
    void settingsChanged();
    void layoutChanged();
    // The page changed, or the pane's focus state took another value.
    void primaryFocusChanged();

  private:
    // Tells the panel's pages what the pane shows now.
    void syncSecondaryPages();
    void attachSecondaryPages();
    // The settings page closed: the canvas's view state goes back to its initial values.
    void noteSettingsPresentation();

    // Tabs and the agent directory, as the secondary panel asks for them.
    class StoreNavigation final : public SecondaryPrimaryNavigation {
      public:
        explicit StoreNavigation(WorkspaceCanvasStore& store) : store_(store) {}
        void selectTab(WorkspaceTab tab) override;
        void showAgentDirectory() override;

      private:
        WorkspaceCanvasStore& store_;
    };

    std::shared_ptr<WorkspaceCanvasStore> store_;
    StoreNavigation navigation_;
    SecondaryPanelViewModel panel_;
    // The connectors sub-page's host as last drawn; nothing while another page shows.
    std::optional<SecondarySurfaceHost> connectorsHost_;
    WorkspaceRefreshButtonViewModel* refreshButton_;
    AgentProfileOverlayViewModel* profileOverlay_;
    AgentPassportViewModel* passport_;
    UpdateReadyCardViewModel* updateCard_;
    AccountMenuCardViewModel* accountMenu_;
    WorkspaceHeaderViewModel* header_;
    OnboardingViewModel* onboarding_;
    AgentMarketplaceViewModel* marketplace_;
    PeopleAccessViewModel* people_;
    InviteWindowViewModel* invite_;
    AgentDirectoryViewModel* directory_;
    AvatarGalleryViewModel* gallery_;
    CalendarTabViewModel* calendar_;
    SignalsTabViewModel* signalsTab_;
    FilesTabViewModel* files_;
    IssueBoardViewModel* board_;
    ConnectorsSectionViewModel* connectors_;
    PluginsSkillsPageViewModel* pluginsSkills_;
    SeamlessWorkspaceGeometry::Decision layout_;
    // Whether the settings page was up when the store last spoke.
    bool settingsPresented_ = false;
    StoreBridge<WorkspaceStoreAspect> bridge_;
};

}  // namespace velnor
