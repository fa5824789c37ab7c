// Before any Qt header: the stores name things `signals` and `emit`, Qt keyword macros.
#include "core/stores/invitation_acceptance_store.h"
#include "core/stores/people_access_store.h"
#include "core/stores/workspace/workspace_store.h"
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "workspace/app/qa_capture_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/agents/agent_org_catalog.h"
#include "core/design/background_theme.h"
#include "core/models/environment_policy.h"
#include "core/models/golden_scene_contract.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/release/update_servicing.h"
#include "core/stores/settings/settings_sections.h"
#include "workspace/app/launch_mode.h"
#include "workspace/app/qa_capture.h"
#include "workspace/app/qa_capture_people.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/support/workspace_navigation_source.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/people/invite_window_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor::qa_capture_runner {

namespace {

constexpr int kDesignWidth = 1518;
constexpr int kDesignHeight = 1036;
constexpr int kRenderScale = 2;
// Canvases (avatars, backgrounds) paint a frame after they are first shown.
constexpr int kSettleMs = 400;
constexpr int kExposeTimeoutMs = 20'000;
// A software rasteriser (Mesa's softpipe, slower still under a sanitizer) takes many seconds for
// one picture at twice the design size.
constexpr int kGrabTimeoutMs = 180'000;

using Grabs = std::vector<QSharedPointer<QQuickItemGrabResult>>;

struct CaptureFailure {
    std::string message;
};

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, at most as long as a window may take to show.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kExposeTimeoutMs)
        wait(20);
    return done();
}

// Shows `root` (a fresh item) in `window` at `size`, lets it settle and grabs it at twice that.
// The render thread finishes a grab by posting to its result, so a grab that is not ready in
// time goes into `abandoned`, which must outlive the window, instead of being freed under it.
QImage renderItem(QQuickWindow& window, QQuickItem& root, QSize size, Grabs& abandoned) {
    window.resize(size);
    root.setParentItem(window.contentItem());
    root.setSize(size);
    if (!window.isVisible())
        window.show();
    QElapsedTimer exposed;
    exposed.start();
    while (!window.isExposed() && exposed.elapsed() < kExposeTimeoutMs)
        wait(20);
    wait(kSettleMs);
    auto grab = root.grabToImage(size * kRenderScale);
    if (!grab)
        return {};
    QImage image;
    bool ready = false;
    QEventLoop loop;
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, &loop, [&] {
        image = grab->image();
        ready = true;
        loop.quit();
    });
    QTimer::singleShot(kGrabTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!ready)
        abandoned.push_back(std::move(grab));
    return image;
}

// A view goes before its view models, with nothing of it left for the window to lay out: taken
// out of the window and deleted here, with whatever it handed to the event loop to delete later
// (a loader's item), before any event is handled.
void discard(std::unique_ptr<QQuickItem> root) {
    root->setVisible(false);
    root->setParentItem(nullptr);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void write(const QImage& image, const std::filesystem::path& folder, const std::string& file) {
    const QString path = QString::fromStdString((folder / file).string());
    if (image.isNull() || !image.save(path, "PNG"))
        throw CaptureFailure{"could not write " + file};
    std::printf("captured %s\n", file.c_str());
    std::fflush(stdout);
}

class Capture {
  public:
    explicit Capture(MainExecutor& executor) : executor_(executor), appearance_(defaults_) {
        DesignTheme::attach(engine_, appearance_, nullptr);
    }

    QImage render(const qa_capture::Scene& scene, qa_capture::Appearance appearance) {
        if (scene.setUp == qa_capture::SceneSetUp::invitationReview)
            return renderInvitation(qa_capture_people::kReviewCode, appearance);
        if (scene.setUp == qa_capture::SceneSetUp::invitationMismatch)
            return renderInvitation(qa_capture_people::kMismatchCode, appearance);
        return renderScene(scene, appearance);
    }

    QImage renderScene(const qa_capture::Scene& scene, qa_capture::Appearance appearance) {
        return renderStore(makeStore(scene), scene, appearance);
    }

    // One store for every appearance of the theme at `themeIndex`.
    std::shared_ptr<WorkspaceStore> themeStore(int themeIndex) {
        auto store = makeStore(qa_capture::scenes().front());
        store->completeOnboarding();
        store->setBackgroundSwatch(themeIndex);
        return store;
    }

    QImage renderStore(const std::shared_ptr<WorkspaceStore>& store, const qa_capture::Scene& scene,
                       qa_capture::Appearance appearance) {
        MainFrameViewModel frame(store);
        ChannelSidebarViewModel sidebar(store);
        ConversationViewModel conversation(store);
        // The rail as the application's window builds it, the workspace menu trigger at its top;
        // the picture has no session, so the trigger has no workspace to list.
        IconRailViewModel rail(store, WorkspaceOnboardingStore::over(store),
                               WorkspaceRailStore::over(store));
        SessionNavigationSource navigation;
        WorkspaceMenuTriggerViewModel menuTrigger({navigation, executor_});
        rail.setMenuTrigger(&menuTrigger);
        DesktopPromptsViewModel prompts;
        UnavailableUpdateService updates;
        ScreenWindowPlacement placement;
        ShellViewModel shell(store, prompts, updates, placement);
        const auto canvasOwner = makeWorkspaceCanvas({
            .store = store,
            .clock = SystemClock::shared(),
            .executor = executor_,
            .updates = updates,
            .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
            .reduceMotion = [] { return true; },
            .openURL = [](const std::string&) {},
            .signOut = [] {},
        });
        auto& canvas = *canvasOwner;
        if (scene.setUp == qa_capture::SceneSetUp::avatarPassportPanel) {
            // The first avatar in the grid that some agent wears.
            auto* gallery = canvas.gallery();
            for (const auto& cell : gallery->cellRows()) {
                gallery->select(cell.id);
                if (gallery->hasWearers())
                    break;
            }
        }
        if (scene.setUp == qa_capture::SceneSetUp::invite)
            canvas.invite()->setDraft(
                QStringLiteral("ann.lee@example.com, bo@example.com, not-an-address "));
        NewMessageCanvasViewModel newMessage(store);
        SearchOverlayViewModel searchOverlay(store);
        setAppearance(appearance);
        std::unique_ptr<QQuickItem> root(
            create(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/WorkspaceScene.qml"),
                   {{QStringLiteral("mainFrame"), QVariant::fromValue(&frame)},
                    {QStringLiteral("sidebar"), QVariant::fromValue(&sidebar)},
                    {QStringLiteral("conversation"), QVariant::fromValue(&conversation)},
                    {QStringLiteral("rail"), QVariant::fromValue(&rail)},
                    {QStringLiteral("shell"), QVariant::fromValue(&shell)},
                    {QStringLiteral("newMessage"), QVariant::fromValue(&newMessage)},
                    {QStringLiteral("canvas"), QVariant::fromValue(&canvas)},
                    {QStringLiteral("searchOverlay"), QVariant::fromValue(&searchOverlay)},
                    // A picture of the scene, not the scene on screen: nothing comes up of
                    // itself, onboarding included.
                    {QStringLiteral("shownOnScreen"), false}}));
        QImage image = picture(std::move(root), {kDesignWidth, kDesignHeight});
        return rendered(std::move(image), sceneRenderFailure);
    }

    // The settings page opened on `section`, over the golden scene's workspace.
    QImage renderSettings(const std::string& section, qa_capture::Appearance appearance) {
        auto store = makeStore(qa_capture::scenes().front());
        // One archived channel, so the archived pane shows its list.
        if (section == "Archived Channels")
            for (const auto& channel : store->channels())
                if (channel.kind == WorkspaceChannel::Kind::channel) {
                    store->archiveChannel(channel.id);
                    break;
                }
        SettingsViewModel settings(
            {.store = std::make_shared<WorkspaceSettingsStoreAdapter>(store),
             .executor = executor_,
             .sessionStorage =
                 [](std::stop_token) { return std::string("System keyring (Secret Service)"); },
             .timeZone = [] { return std::string("Europe/Paris"); }});
        store->setSettingsRequestedSection(section);
        store->setOverlayPresented(WorkspaceOverlay::settings, true);
        setAppearance(appearance);
        std::unique_ptr<QQuickItem> root(
            create(QStringLiteral("qrc:/qt/qml/Velnor/qml/settings/SettingsView.qml"),
                   {{QStringLiteral("viewModel"), QVariant::fromValue(&settings)}}));
        QImage image = picture(std::move(root), {kDesignWidth, kDesignHeight});
        return rendered(std::move(image), sceneRenderFailure);
    }

    // The invitation acceptance screen in place of the window, at the phase `code` leads to.
    QImage renderInvitation(std::string_view code, qa_capture::Appearance appearance) {
        auto store = InvitationAcceptanceStore::create({
            .repository = qa_capture_people::repository(SystemClock::shared()),
            .executor = executor_,
            .clock = SystemClock::shared(),
        });
        InvitationAcceptanceViewModel model;
        model.attach(store);
        model.setGateOpen(true);
        model.setSignedInEmail(std::string(qa_capture_people::kSignedInEmail));
        store->submit(std::string(code));
        store->applyIdentity("qa-user");
        if (!waitUntil([&] {
                return std::holds_alternative<InvitationAcceptanceStore::Review>(store->phase()) ||
                       std::holds_alternative<InvitationAcceptanceStore::AccountMismatch>(
                           store->phase());
            }))
            throw CaptureFailure{"the invitation preview did not arrive"};
        model.appearance()->setDark(appearance == qa_capture::Appearance::dark);
        setAppearance(appearance);
        std::unique_ptr<QQuickItem> root(
            create(QStringLiteral("qrc:/qt/qml/Velnor/qml/entry/InvitationAcceptanceView.qml"),
                   {{QStringLiteral("viewModel"), QVariant::fromValue(&model)}}));
        QImage image = picture(std::move(root), {kDesignWidth, kDesignHeight});
        return rendered(std::move(image), sceneRenderFailure);
    }

    QImage renderAvatarSheet() {
        setAppearance(qa_capture::Appearance::light);
        QVariantList rows;
        for (const auto& row : qa_capture::avatarSheet()) {
            QStringList seeds;
            for (const auto& seed : row.seeds)
                seeds.push_back(QString::fromStdString(seed));
            rows.push_back(QVariantMap{{"paletteName", QString::fromStdString(row.paletteName)},
                                       {"seeds", seeds}});
        }
        std::unique_ptr<QQuickItem> root(
            create(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/AvatarGridSheet.qml"),
                   {{QStringLiteral("rows"), rows}}));
        const QSize size(static_cast<int>(root->implicitWidth()),
                         static_cast<int>(root->implicitHeight()));
        QImage image = picture(std::move(root), size);
        return rendered(std::move(image), avatarRenderFailure);
    }

  private:
    // Draws `root` in a window of its own, then discards the view and the window before the
    // caller's view models go. A window is never reused: a scene the engine tears down can leave
    // an item it has deleted queued for the window's next layout (the template gallery did), and
    // the next scene's first frame then laid out freed memory.
    QImage picture(std::unique_ptr<QQuickItem> root, QSize size) {
        auto window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::white);
        QImage image = renderItem(*window, *root, size, abandonedGrabs_);
        stopDrawing(*window);
        discard(std::move(root));
        window.reset();
        return image;
    }

    std::shared_ptr<WorkspaceStore> makeStore(const qa_capture::Scene& scene) {
        auto launched = sceneStore(scene.setUp == qa_capture::SceneSetUp::newMessage, executor_);
        dateProviders_.push_back(std::move(launched.dateProvider));
        auto& store = *launched.store;
        switch (scene.setUp) {
            case qa_capture::SceneSetUp::tab:
                store.selectTab(kAllWorkspaceTabs.at(static_cast<std::size_t>(scene.tabIndex)));
                break;
            case qa_capture::SceneSetUp::search:
                store.setSearchPresented(true);
                break;
            case qa_capture::SceneSetUp::searchWithQuery:
                store.setSearchPresented(true);
                store.setGlobalSearchText(std::string(qa_capture::searchQuery));
                break;
            case qa_capture::SceneSetUp::agentProfile:
            case qa_capture::SceneSetUp::agentPassport:
            {
                // The first agent of the workspace, as a click on its avatar would show it; where
                // the workspace has none (a build without fixture content), the roster's first
                // lead, so that the picture still shows the card or the passport it names.
                std::optional<WorkspaceMember> agent;
                for (const auto& member : store.members())
                    if (member.isAgent && !agent)
                        agent = member;
                if (!agent)
                    agent = AgentOrgCatalog::workspaceMember(
                        AgentOrgCatalog::departments().front().lead);
                if (scene.setUp == qa_capture::SceneSetUp::agentProfile)
                    store.setPresentedAgentProfile(*agent);
                else
                    store.setPresentedPassportAgent(*agent);
                break;
            }
            case qa_capture::SceneSetUp::templateGallery:
                store.setOnboardingPresented(true);
                break;
            case qa_capture::SceneSetUp::agentDirectory:
                store.showAgentDirectory();
                break;
            case qa_capture::SceneSetUp::avatarGallery:
            case qa_capture::SceneSetUp::avatarPassportPanel:
                store.showAvatarGallery();
                break;
            case qa_capture::SceneSetUp::issueBoard:
                for (const auto& channel : store.state().channels)
                    if (channel.isBoard.value_or(false)) {
                        store.openChannel(channel.id);
                        break;
                    }
                break;
            case qa_capture::SceneSetUp::people:
            case qa_capture::SceneSetUp::invite:
                attachPeople(store);
                store.showPeople();
                if (scene.setUp == qa_capture::SceneSetUp::invite)
                    store.setOverlayPresented(WorkspaceOverlay::invite, true);
                break;
            case qa_capture::SceneSetUp::none:
            case qa_capture::SceneSetUp::newMessage:
            case qa_capture::SceneSetUp::invitationReview:
            case qa_capture::SceneSetUp::invitationMismatch:
                break;
        }
        return launched.store;
    }

    // A roster store over the capture's roster, loaded before any view asks: the invite window
    // takes the capabilities of the moment it opens.
    void attachPeople(WorkspaceStore& store) {
        const auto workspaceID =
            *TenantID<WorkspaceScope>::parse(std::string(qa_capture_people::kWorkspaceID));
        const auto repository = qa_capture_people::repository(SystemClock::shared());
        store.setTeamAccessRepository(repository);
        store.setTeamAccessWorkspaceID(workspaceID);
        auto people = PeopleAccessStore::create({.workspaceID = workspaceID,
                                                 .repository = repository,
                                                 .executor = executor_,
                                                 .clock = SystemClock::shared()});
        people->refresh();
        if (!waitUntil(
                [&] { return !people->isLoadingMembers() && !people->isLoadingInvitations(); }))
            throw CaptureFailure{"the roster did not load"};
        store.setPeopleAccess(std::move(people));
    }

    void setAppearance(qa_capture::Appearance appearance) {
        appearance_.setMode(appearance == qa_capture::Appearance::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"));
    }

    QQuickItem* create(const QString& url, const QVariantMap& properties) {
        QQmlComponent component(&engine_, QUrl(url));
        QObject* object = component.createWithInitialProperties(properties);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            delete object;
            throw CaptureFailure{"could not load " + url.toStdString() + ": " +
                                 component.errorString().toStdString()};
        }
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
        return item;
    }

    MainExecutor& executor_;
    InMemoryUserDefaults defaults_;
    AppearanceController appearance_;
    QQmlEngine engine_;
    // Outlives every window, whose rendering may still finish a grab into it.
    Grabs abandonedGrabs_;
    // Each store reads its date provider while it lives; both are kept to the end of the run.
    std::vector<std::unique_ptr<WorkspaceDateProvider>> dateProviders_;
};

}  // namespace

// QML hears a signal the render thread emits through a call that Qt queues for the main thread,
// carried by a small object that frees itself only if the window is still there when the call is
// delivered. Hiding returns once the render thread has stopped drawing the window, so by then
// every such call is queued.
void stopDrawing(QQuickWindow& window) {
    window.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

QImage rendered(QImage image, std::string_view fatalMessage) {
    if (image.isNull()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(fatalMessage.size()), fatalMessage.data());
        std::fflush(stderr);
        std::abort();
    }
    return image;
}

launch_mode::LaunchStore sceneStore(bool newMessage, MainExecutor& executor) {
    launch_mode::LaunchStore result;
    result.dateProvider =
        std::make_unique<FixedWorkspaceDateProvider>(GoldenSceneContract::fixtureReferenceDate);
    result.store = WorkspaceStore::create({
        .stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = *result.dateProvider,
        .environmentPolicy = EnvironmentPolicy::current(),
        .initialSurface = newMessage ? WorkspaceSurface::newMessage : WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        // A picture renders the same every time: no motion, whatever the setting.
        .suppressesMotion = true,
    });
    return result;
}

int run(const QStringList& arguments, MainExecutor& executor) {
    std::vector<std::string> args;
    for (const auto& argument : arguments)
        args.push_back(argument.toStdString());
    try {
        const auto folder = qa_capture::outputFolder(args, std::filesystem::current_path());
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder))
            throw CaptureFailure{"could not create " + folder.string() +
                                 (error ? ": " + error.message() : "")};
        Capture capture(executor);
        const auto appearances = qa_capture::requestedAppearances(args);
        const auto has = [&](std::string_view flag) {
            return std::find(args.begin(), args.end(), flag) != args.end();
        };
        if (has("--avatars-only")) {
            write(capture.renderAvatarSheet(), folder, std::string(qa_capture::avatarSheetFile));
            return 0;
        }
        if (has("--theme-grid")) {
            const auto themes = WorkspaceBackgroundTheme::all();
            for (std::size_t i = 0; i < themes.size(); ++i) {
                if (!themes[i].isSelectable)
                    continue;
                const auto store = capture.themeStore(static_cast<int>(i));
                for (const auto appearance : appearances)
                    write(capture.renderStore(store, qa_capture::scenes().front(), appearance),
                          folder,
                          qa_capture::named(
                              qa_capture::themeFile(static_cast<int>(i), themes[i].name),
                              appearance));
            }
            return 0;
        }
        // Every section of the settings page, as "settings-<section>.png".
        if (has("--settings-pages")) {
            std::vector<std::string> sections;
            for (const auto& group : settings::navigationGroups())
                for (const auto& row : group.rows)
                    sections.emplace_back(row.title);
            sections.emplace_back("Billing");
            sections.emplace_back("Coding tasks");
            for (const auto& section : sections) {
                std::string file = "settings-" + section + ".png";
                std::replace(file.begin(), file.end(), ' ', '-');
                std::replace(file.begin(), file.end(), '&', 'n');
                for (const auto appearance : appearances)
                    write(capture.renderSettings(section, appearance), folder,
                          qa_capture::named(file, appearance));
            }
            return 0;
        }
        const auto& chosen =
            has("--review-scenes") ? qa_capture::reviewScenes() : qa_capture::scenes();
        for (const auto& scene : chosen)
            for (const auto appearance : appearances)
                write(capture.render(scene, appearance), folder,
                      qa_capture::named(scene.file, appearance));
        return 0;
    } catch (const CaptureFailure& failure) {
        std::fprintf(stderr, "qa-capture failed: %s\n", failure.message.c_str());
        return 1;
    }
}

}  // namespace velnor::qa_capture_runner
