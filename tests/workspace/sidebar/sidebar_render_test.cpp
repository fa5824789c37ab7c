// Renders the channel sidebar over the fixture workspace, in the light and the dark appearance,
// to PNG files, so its rows, marks and states can be looked at. The files go to
// $VELNOR_RENDER_DIR, or to "renders" in the working folder.

// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

QString renderFolder() {
    const QString folder = qEnvironmentVariableIsSet("VELNOR_RENDER_DIR")
                               ? qEnvironmentVariable("VELNOR_RENDER_DIR")
                               : QDir::current().filePath(QStringLiteral("renders"));
    QDir().mkpath(folder);
    return folder;
}

// The sidebar view in a window of its own, shown.
struct ShownSidebar {
    ShownSidebar(bool dark, ChannelSidebarViewModel& sidebar) : appearance(defaults) {
        appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        DesignTheme::attach(engine, appearance);
        window.resize(280, 640);
        window.setColor(dark ? QColor(30, 30, 34) : QColor(243, 242, 240));
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/sidebar/ChannelSidebarView.qml")));
        if (component.isError()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        object.reset(
            component.createWithInitialProperties({{"sidebar", QVariant::fromValue(&sidebar)}}));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item) {
            ADD_FAILURE() << "the sidebar is no item";
            return;
        }
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        shown = QTest::qWaitForWindowExposed(&window);
    }

    InMemoryUserDefaults defaults;
    AppearanceController appearance;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    bool shown = false;
};

QImage capture(bool dark, ChannelSidebarViewModel& sidebar) {
    ShownSidebar view(dark, sidebar);
    return view.shown ? view.window.grabWindow() : QImage();
}

void save(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    const QString path = QDir(renderFolder()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// The fixture workspace's store, in memory.
// `stillScene`: the launch holds all motion still, as the reference scene does.
struct FixtureWorkspace {
    explicit FixtureWorkspace(bool stillScene = false) {
        // Named, not a temporary: GCC 12 at -O3 misreads a braced policy inside the initializer.
        const EnvironmentPolicy policy{RuntimeDataMode::qaFixtures("render"), true};
        store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = policy,
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
             .clock = executor.clock(),
             .suppressesMotion = stillScene});
    }

    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{timestampFromMillis(1'780'000'000'000)};
    std::shared_ptr<WorkspaceStore> store;
};

TEST(SidebarRenders, TheFixtureWorkspaceInEachAppearance) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    ChannelSidebarViewModel sidebar(store);
    ASSERT_GT(sidebar.model().rowCount(), 3);
    // A pinned channel and an open search field, so both looks are in the picture.
    store->togglePin(sidebar.model().at(3).id);
    sidebar.openSearchField();
    for (const bool dark : {false, true})
        save(capture(dark, sidebar), dark ? QStringLiteral("channel-sidebar-dark")
                                          : QStringLiteral("channel-sidebar-light"));
    sidebar.closeSearchField();
    sidebar.showArchived();
    save(capture(false, sidebar), QStringLiteral("channel-sidebar-archived-empty-light"));
}

// A menu is made at its first opening, and opens where it would have as part of the view: the
// channel options under their button.
TEST(SidebarRenders, AMenuIsMadeAtItsFirstOpeningUnderItsButton) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    auto* button = view.object->findChild<QQuickItem*>(QStringLiteral("channelOptions"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(view.object->findChild<QObject*>(QStringLiteral("archivedMenuItem")), nullptr);

    QMetaObject::invokeMethod(button, "clicked");
    auto* archived = view.object->findChild<QObject*>(QStringLiteral("archivedMenuItem"));
    ASSERT_NE(archived, nullptr);
    // The kit's menu, whose rows are the kit's menu rows.
    QObject* menu = archived;
    while (menu && !menu->inherits("QQuickPopup"))
        menu = menu->parent();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->inherits("QQuickPopup"));
    EXPECT_TRUE(menu->property("visible").toBool());
    // Placed from the button's corner: by the button itself or by its loader at that corner.
    auto* placedBy = menu->property("parent").value<QQuickItem*>();
    ASSERT_NE(placedBy, nullptr);
    EXPECT_TRUE(placedBy == button || placedBy->parentItem() == button);
    EXPECT_EQ(placedBy->mapToItem(button, QPointF(0, 0)), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(menu->property("y").toDouble(), button->height());
    EXPECT_TRUE(menu->property("fillColor").isValid()) << "drawn as MenuCard";
    // Its symbol says whether the archived channels are shown: the archive box until they are,
    // then a check.
    const auto symbol = [&] { return archived->property("symbol").toString(); };
    const QString before = symbol();
    EXPECT_EQ(before, QStringLiteral("archivebox"));
    sidebar.showArchived();
    EXPECT_EQ(symbol(), QStringLiteral("checkmark"));
}

// A sub-channel's name wider than the limit has its tail tinted; a top-level name as long and a
// short sub-channel's name are drawn plain.
TEST(SidebarRenders, OnlyALongSubchannelNameHasItsTailTinted) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    const auto parent = store->addChannel("launch room");
    const QString longName = QStringLiteral("quarterly planning and launch retrospective");
    store->addChannel(longName.toStdString(), parent.id);
    store->addChannel("launch notes", parent.id);
    store->addChannel(longName.toStdString() + " too");
    ChannelSidebarViewModel sidebar(store);
    // Only these rows, so all of them are on screen.
    sidebar.setSearchText(QStringLiteral("launch"));
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    // The list's rows are items of the list, not objects owned by it: walked as items.
    const std::function<QQuickItem*(QQuickItem*, const QString&)> find =
        [&](QQuickItem* item, const QString& objectName) -> QQuickItem* {
        for (auto* child : item->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (auto* found = find(child, objectName))
                return found;
        }
        return nullptr;
    };
    const auto rainbowOf = [&](const QString& name) -> QQuickItem* {
        std::vector<QQuickItem*> names;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            for (auto* child : item->childItems()) {
                if (child->objectName() == QStringLiteral("channelName") &&
                    child->property("text").toString() == name)
                    names.push_back(child);
                collect(child);
            }
        };
        collect(view.window.contentItem());
        return names.empty() ? nullptr : find(names.front(), QStringLiteral("rainbowOverflow"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rainbowOf(longName) != nullptr; }))
        << "the long sub-channel is listed";
    auto* tinted = rainbowOf(longName);
    EXPECT_TRUE(tinted->isVisible());
    ASSERT_NE(rainbowOf(QStringLiteral("launch notes")), nullptr);
    EXPECT_FALSE(rainbowOf(QStringLiteral("launch notes"))->isVisible());
    ASSERT_NE(rainbowOf(longName + QStringLiteral(" too")), nullptr);
    EXPECT_FALSE(rainbowOf(longName + QStringLiteral(" too"))->isVisible());
    // What the tint layer paints, read back from it: nothing over the head of the name (the
    // gradient is clear up to 45 %), coloured glyphs over its tail.
    const auto painted = [&] {
        QString url;
        QMetaObject::invokeMethod(tinted, "toDataURL", Q_RETURN_ARG(QString, url),
                                  Q_ARG(QString, QStringLiteral("image/png")));
        const auto comma = url.indexOf(QLatin1Char(','));
        return comma < 0 ? QImage()
                         : QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
    };
    const auto inked = [](const QImage& layer, qreal from, qreal to) {
        int count = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = int(layer.width() * from); x < int(layer.width() * to); ++x)
                count += qAlpha(layer.pixel(x, y)) > 40;
        return count;
    };
    QImage layer;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        layer = painted();
        return !layer.isNull() && inked(layer, 0.6, 1.0) > 0;
    })) << "the tail is tinted";
    EXPECT_EQ(inked(layer, 0.0, 0.4), 0) << "the head is not";
    const QImage image = view.window.grabWindow();
    save(image, QStringLiteral("channel-sidebar-long-subchannel-light"));
}

// A direct conversation shows its member only when the identity vouches for that very member; the
// row is spoken with the identity alone.
TEST(SidebarRenders, ADirectConversationSpeaksAndShowsOnlyTheMemberItsIdentityNames) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    const auto person = std::ranges::find_if(store->members(), [&](const WorkspaceMember& m) {
        return !m.isAgent && m.id != WorkspaceSeed::currentUser().id;
    });
    ASSERT_NE(person, store->members().end());
    const auto at = workspace.dates.now();
    const auto dm = [&](std::string name) {
        return WorkspaceChannel(Uuid::random(), std::move(name),
                                WorkspaceChannel::Kind::directMessage, at, at, 0, 2, false,
                                std::nullopt, std::nullopt, std::nullopt);
    };
    const auto known = dm("zz known");
    const auto stranger = dm("zz stranger");
    const auto unverified = dm("zz unverified");
    store->installSpace({Uuid::random(), "Scratch", std::nullopt, at},
                        {known, stranger, unverified}, {});
    // The channels carry no space: they are listed in the default one.
    store->switchToSpace(WorkspaceSpace::defaultID(), false);
    const auto record = [&](const Uuid& member, bool verified) {
        WorkspaceChannel::IdentityRecord r;
        r.directMemberID = member;
        r.sourceRawValue = "directMessage";
        if (verified)
            r.verifiedAt = at;
        return r;
    };
    store->setChannelIdentity(record(person->id, true), known.id);
    store->setChannelIdentity(record(Uuid::random(), true), stranger.id);
    store->setChannelIdentity(record(person->id, false), unverified.id);
    ChannelSidebarViewModel sidebar(store);
    sidebar.setSearchText(QStringLiteral("zz "));
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);

    const std::function<void(QQuickItem*, std::vector<QQuickItem*>&)> rows =
        [&](QQuickItem* item, std::vector<QQuickItem*>& out) {
            for (auto* child : item->childItems()) {
                if (child->objectName().startsWith(QStringLiteral("channelRow-")))
                    out.push_back(child);
                rows(child, out);
            }
        };
    const auto spoken = [&](const QString& prefix) -> QString {
        std::vector<QQuickItem*> found;
        rows(view.window.contentItem(), found);
        for (auto* row : found) {
            auto* accessible = QAccessible::queryAccessibleInterface(row);
            const auto name = accessible ? accessible->text(QAccessible::Name) : QString();
            if (name.startsWith(prefix))
                return name;
        }
        return {};
    };
    const auto showsAvatar = [&](const QString& prefix) {
        std::vector<QQuickItem*> found;
        rows(view.window.contentItem(), found);
        for (auto* row : found) {
            auto* accessible = QAccessible::queryAccessibleInterface(row);
            if (!accessible || !accessible->text(QAccessible::Name).startsWith(prefix))
                continue;
            const std::function<bool(QQuickItem*)> avatar = [&](QQuickItem* item) {
                for (auto* child : item->childItems()) {
                    if (QString::fromUtf8(child->metaObject()->className())
                            .startsWith(QStringLiteral("MemberAvatar")) &&
                        child->isVisible())
                        return true;
                    if (avatar(child))
                        return true;
                }
                return false;
            };
            return avatar(row);
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spoken(QStringLiteral("zz known")).isEmpty(); }));
    // Said with the identity's own name, which this one does not carry: the member's current
    // name is not put in its place.
    EXPECT_EQ(spoken(QStringLiteral("zz known")),
              QStringLiteral("zz known, Direct message participant"));
    EXPECT_TRUE(showsAvatar(QStringLiteral("zz known")));
    EXPECT_EQ(spoken(QStringLiteral("zz stranger")),
              QStringLiteral("zz stranger, Direct message participant"));
    EXPECT_FALSE(showsAvatar(QStringLiteral("zz stranger")));
    // Never verified: no mark of a member at all, and nothing more is said.
    EXPECT_EQ(spoken(QStringLiteral("zz unverified")), QStringLiteral("zz unverified"));
    EXPECT_FALSE(showsAvatar(QStringLiteral("zz unverified")));

    // A mark's symbol is drawn at the label size, 12, whatever the mark's own size.
    int symbols = 0;
    const std::function<void(QQuickItem*)> marks = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (item->objectName() == QStringLiteral("channelMark") && child->isVisible() &&
                child->property("name").toString() == QStringLiteral("person.fill")) {
                ++symbols;
                EXPECT_EQ(child->property("size").toReal(), 12);
            }
            marks(child);
        }
    };
    marks(view.window.contentItem());
    EXPECT_GT(symbols, 0);
}

// The drawn rows named channelRow-N, in the window.
std::vector<QQuickItem*> drawnRows(QQuickWindow& window) {
    std::vector<QQuickItem*> out;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (child->objectName().startsWith(QStringLiteral("channelRow-")) && child->isVisible())
                out.push_back(child);
            walk(child);
        }
    };
    walk(window.contentItem());
    return out;
}

// The row's kebab when it shows one.
QQuickItem* shownKebab(QQuickItem* row) {
    for (auto* child : row->childItems())
        if (child->property("symbol").toString() == QStringLiteral("ellipsis") &&
            child->isVisible())
            return child;
    return nullptr;
}

// Whether a popup (a menu, a sheet) made anywhere in the window is open: popups are objects
// of the items that made them, rows' popups included.
bool aPopupIsOpen(QQuickWindow& window) {
    const std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* object : item->children())
            if (object->inherits("QQuickPopup") && object->property("opened").toBool())
                return true;
        for (auto* child : item->childItems())
            if (walk(child))
                return true;
        return false;
    };
    return walk(window.contentItem());
}

void closePopups(QQuickWindow& window) {
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* object : item->children())
            if (object->inherits("QQuickPopup") && object->property("opened").toBool())
                QMetaObject::invokeMethod(object, "close");
        for (auto* child : item->childItems())
            walk(child);
    };
    walk(window.contentItem());
}

// The secondary click shows a row's context menu and opens nothing; beside the new-message
// canvas a destination has no menu, and the click keeps the canvas.
TEST(SidebarRenders, ARightClickShowsTheMenuWithoutOpeningTheChannel) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    ChannelSidebarViewModel sidebar(store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnRows(view.window).size() > 2; }));
    const auto selected = store->selectedChannelID();
    QQuickItem* other = nullptr;
    for (auto* row : drawnRows(view.window))
        if (!row->property("isSelected").toBool())
            other = row;
    ASSERT_NE(other, nullptr);
    const auto centre = [&](QQuickItem* row) {
        return row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    };
    QTest::mouseClick(&view.window, Qt::RightButton, {}, centre(other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return aPopupIsOpen(view.window); }))
        << "the context menu shows";
    EXPECT_EQ(store->selectedChannelID(), selected) << "the channel is not opened";

    // Beside the new-message canvas.
    closePopups(view.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aPopupIsOpen(view.window); }));
    store->showNewMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar.isNewMessageActive(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawnRows(view.window).empty(); }));
    QTest::mouseClick(&view.window, Qt::RightButton, {}, centre(drawnRows(view.window).back()));
    QTest::qWait(0);
    EXPECT_TRUE(sidebar.isNewMessageActive()) << "the canvas stays";
    EXPECT_FALSE(aPopupIsOpen(view.window)) << "a destination has no room menu";
}

// The sub-channel sheet closes only by its buttons and Escape: a click beside it keeps it and the
// name typed so far, which has no length limit.
TEST(SidebarRenders, TheSubchannelSheetKeepsItsNameOnAClickOutside) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    int parentRow = -1;
    for (int i = 0; i < sidebar.model().rowCount() && parentRow < 0; ++i)
        if (sidebar.model().at(i).canAddSubchannel)
            parentRow = i;
    ASSERT_GE(parentRow, 0);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    view.window.resize(900, 640);
    sidebar.beginSubchannel(parentRow);
    QObject* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = view.object->findChild<QObject*>(QStringLiteral("subchannelSheet"));
        return sheet && sheet->property("opened").toBool();
    }));
    const QString name(100, QLatin1Char('n'));
    for (int i = 0; i < name.size(); ++i)
        QTest::keyClick(&view.window, Qt::Key_N);
    auto* field = view.object->findChild<QQuickItem*>(QStringLiteral("subchannelName"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), name);

    QTest::mouseClick(&view.window, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(0);
    EXPECT_TRUE(sheet->property("opened").toBool());
    EXPECT_TRUE(sidebar.isSubchannelSheetPresented());
    EXPECT_EQ(field->property("text").toString(), name);

    QTest::keyClick(&view.window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sidebar.isSubchannelSheetPresented(); }));
}

void typeText(QQuickWindow& window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

// The drawn rows' names, top to bottom.
QStringList drawnNames(QQuickWindow& window) {
    auto rows = drawnRows(window);
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    QStringList names;
    for (auto* row : rows)
        names << row->property("name").toString();
    return names;
}

// The tilted pin a row shows at its trailing end, if any row shows one.
QQuickItem* pinGlyph(QQuickItem* root) {
    for (auto* child : root->childItems()) {
        if (child->isVisible() && child->property("name").toString() == QStringLiteral("pin.fill"))
            return child;
        if (auto* found = child->isVisible() ? pinGlyph(child) : nullptr)
            return found;
    }
    return nullptr;
}

QQuickItem* namedItem(QQuickItem* root, const QString& name) {
    for (auto* child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (auto* found = namedItem(child, name))
            return found;
    }
    return nullptr;
}

// The empty list's texts stand 34 points down; only the archived filter's stand 16 points in
// from each side, "No channels yet" and its line span the list's whole width.
TEST(SidebarRenders, OnlyTheArchivedEmptyStateStandsInFromTheSides) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    // A space of its own with no channels, shown at once.
    store->installSpace({Uuid::random(), "Empty", std::nullopt, workspace.dates.now()}, {}, {});
    ChannelSidebarViewModel sidebar(store);
    ASSERT_EQ(sidebar.model().rowCount(), 0);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    auto* content = view.window.contentItem();
    auto* list = namedItem(content, QStringLiteral("channelList"));
    ASSERT_NE(list, nullptr);
    struct Case {
        const char* title;
        double inset;
    };
    for (const Case& c : {Case{"No channels yet", 0}, Case{"Nothing archived", 16}}) {
        if (c.inset > 0)
            sidebar.showArchived();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* title = namedItem(content, QStringLiteral("emptyTitle"));
            return title && title->property("text").toString() == c.title;
        }));
        const auto box = [&](const char* name) {
            auto* item = namedItem(content, QString::fromLatin1(name));
            return item ? item->mapRectToItem(list, {0, 0, item->width(), item->height()})
                        : QRectF();
        };
        for (const char* part : {"emptyState", "emptyTitle", "emptyDetail"}) {
            const QRectF at = box(part);
            ASSERT_FALSE(at.isNull()) << c.title << " " << part;
            EXPECT_NEAR(at.left(), c.inset, 0.01) << c.title << " " << part;
            EXPECT_NEAR(list->width() - at.right(), c.inset, 0.01) << c.title << " " << part;
        }
        EXPECT_NEAR(box("emptyTitle").top(), 34, 0.01) << c.title;
        save(view.window.grabWindow(),
             QStringLiteral("sidebar-empty-") + (c.inset > 0 ? "archived" : "all"));
    }
}

// The compact search comes in from the top as it fades in, and leaves the same way; reduced
// motion does not change that. Looked at while it moves: each time it is partly faded, it stands
// above its place.
TEST(SidebarRenders, TheCompactSearchMovesInFromTheTopWithAFade) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    view.appearance.setReduceMotionOverride(QStringLiteral("on"));
    auto& window = view.window;
    // Room beside the sidebar for the options menu, which opens past its trailing edge.
    window.resize(560, window.height());
    auto* content = window.contentItem();
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    };
    auto* options = namedItem(content, QStringLiteral("channelOptions"));
    ASSERT_NE(options, nullptr);
    click(options);
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(frames.advanceUntil([&] {
        entry = namedItem(content, QStringLiteral("searchChannelsMenuItem"));
        return entry && entry->width() > 0;
    }));
    auto* field = view.object->findChild<QQuickItem*>(QStringLiteral("compactSearch"));
    ASSERT_NE(field, nullptr);
    // How far above its place the field is drawn, and the frames seen partly faded.
    const auto above = [&] { return -field->mapToItem(field->parentItem(), QPointF(0, 0)).y(); };
    int fadingFrames = 0;
    int fadingInPlace = 0;
    const auto watch = [&] {
        if (field->opacity() > 0.1 && field->opacity() < 0.9) {
            ++fadingFrames;
            if (above() < 1)
                ++fadingInPlace;
        }
    };

    click(entry);
    ASSERT_TRUE(sidebar.isSearchFieldVisible());
    ASSERT_TRUE(frames.advanceUntil([&] {
        watch();
        return field->opacity() == 1.0 && above() == 0;
    }));
    EXPECT_GT(fadingFrames, 0) << "the field does not fade in";
    EXPECT_EQ(fadingInPlace, 0) << "the field fades in where it stands";

    // The close button, from the keyboard: out to the top, fading.
    QQuickItem* close = nullptr;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (!close && child->property("symbol").toString() == QStringLiteral("xmark"))
                close = child;
            walk(child);
        }
    };
    walk(field);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(frames.advanceUntil([&] { return !aPopupIsOpen(window); }));
    fadingFrames = 0;
    close->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(sidebar.isSearchFieldVisible());
    ASSERT_TRUE(frames.advanceUntil([&] {
        watch();
        return !field->isVisible();
    }));
    EXPECT_GT(fadingFrames, 0) << "the field does not fade out";
    EXPECT_EQ(fadingInPlace, 0) << "the field fades out where it stands";
}

// A search narrows the filter's tree in its order: a matching sub-channel keeps its place after
// its parent's, before a later top-level match, even though the parent itself does not match.
TEST(SidebarRenders, ASearchKeepsAMatchingSubchannelWhereItsParentStands) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    const auto parent = store->addChannel("Zq tracking");
    store->addChannel("Zq delivery notes", parent.id);
    store->addChannel("Zq later delivery");
    ChannelSidebarViewModel sidebar(store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    view.window.resize(280, 4000);
    view.object->setProperty("height", 4000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnNames(view.window).contains("Zq tracking"); }));
    QStringList expected;
    for (const auto& name : drawnNames(view.window))
        if (name.contains(QStringLiteral("deliv"), Qt::CaseInsensitive))
            expected << name;
    ASSERT_GE(expected.size(), 2);
    ASSERT_LT(expected.indexOf("Zq delivery notes"), expected.indexOf("Zq later delivery"));

    sidebar.openSearchField();
    QQuickItem* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        field = namedItem(view.window.contentItem(), QStringLiteral("searchField"));
        return field != nullptr;
    }));
    field->forceActiveFocus();
    typeText(view.window, "DELIV");
    ASSERT_EQ(store->state().searchText, "DELIV");
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnNames(view.window).size() == expected.size(); }));
    EXPECT_EQ(drawnNames(view.window), expected);
}

// Beside the new-message canvas the rows are destinations: no pin glyph, no nesting or pin in
// what they say, no compact search field and no text over an empty list.
TEST(SidebarRenders, TheDestinationListShowsNoPinSearchFieldOrEmptyText) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    ChannelSidebarViewModel sidebar(store);
    ASSERT_GT(sidebar.model().rowCount(), 3);
    const auto pinned = sidebar.model().at(3).id;
    store->togglePin(pinned);
    store->openChannel(sidebar.model().at(0).id == pinned ? sidebar.model().at(1).id
                                                          : sidebar.model().at(0).id);
    sidebar.openSearchField();
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    auto* content = view.window.contentItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinGlyph(content) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return namedItem(content, "compactSearch") != nullptr; }));
    // Every row is a list item heard by its label and its value, a destination a button heard by
    // its label; the open channel's row is selected as it is drawn (and, as a destination, it is
    // not).
    const auto expectRows = [&](bool speaksValue) {
        int drawnSelected = 0;
        for (auto* row : drawnRows(view.window)) {
            const std::string name = row->property("name").toString().toStdString();
            auto* spoken = QAccessible::queryAccessibleInterface(row);
            if (!spoken) {
                ADD_FAILURE() << name << " is not offered";
                continue;
            }
            EXPECT_EQ(spoken->role(), speaksValue ? QAccessible::ListItem : QAccessible::Button)
                << name;
            EXPECT_EQ(spoken->text(QAccessible::Name), row->property("accessibleName").toString());
            EXPECT_EQ(spoken->text(QAccessible::Description),
                      speaksValue ? row->property("accessibleValue").toString() : QString())
                << name;
            EXPECT_EQ(spoken->state().selected, row->property("drawnSelected").toBool()) << name;
            EXPECT_FALSE(spoken->state().checkable) << name;
            drawnSelected += row->property("drawnSelected").toBool() ? 1 : 0;
        }
        return drawnSelected;
    };
    EXPECT_EQ(expectRows(true), 1);
    bool pinnedSpeaksIt = false;
    for (auto* row : drawnRows(view.window))
        pinnedSpeaksIt |= row->property("isPinned").toBool() &&
                          QAccessible::queryAccessibleInterface(row)
                              ->text(QAccessible::Description)
                              .endsWith(QStringLiteral("Pinned"));
    EXPECT_TRUE(pinnedSpeaksIt) << "the pinned row's value";

    store->showNewMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar.isNewMessageActive(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return namedItem(content, "compactSearch") == nullptr; }))
        << "the compact search stays open beside the new-message canvas";
    EXPECT_EQ(pinGlyph(content), nullptr) << "a destination shows its pin";
    EXPECT_EQ(expectRows(false), 0) << "a destination is drawn selected";

    store->setSearchText("zzz matches nothing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnRows(view.window).empty(); }));
    EXPECT_EQ(namedItem(content, "emptyState"), nullptr)
        << "an empty destination list says nothing";
    EXPECT_NE(namedItem(content, "newChannel"), nullptr);
    EXPECT_NE(namedItem(content, "filter-all"), nullptr);

    // The standard sidebar says why its list is empty.
    store->openChannel(store->state().channels.front().id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebar.isNewMessageActive(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return namedItem(content, "emptyState") != nullptr; }));
}

// Beside the new-message canvas a destination is a button that takes the pointer over its whole
// rectangle, corners included, and draws a long sub-channel's name without the tinted tail the
// standard list gives it.
TEST(SidebarRenders, ADestinationIsAButtonOverItsWholeRectangleWithAPlainName) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    const auto parent = store->addChannel("launch room");
    const QString longName = QStringLiteral("quarterly planning and launch retrospective");
    const auto sub = store->addChannel(longName.toStdString(), parent.id);
    store->openChannel(parent.id);
    ChannelSidebarViewModel sidebar(store);
    sidebar.setSearchText(QStringLiteral("launch"));
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    const auto rowNamed = [&](const QString& name) -> QQuickItem* {
        for (auto* row : drawnRows(view.window))
            if (row->property("name").toString() == name)
                return row;
        return nullptr;
    };
    // The tint layer under the row's name, shown or not.
    const std::function<QQuickItem*(QQuickItem*)> tintOf = [&](QQuickItem* at) -> QQuickItem* {
        for (auto* child : at ? at->childItems() : QList<QQuickItem*>()) {
            if (child->objectName() == QStringLiteral("rainbowOverflow"))
                return child;
            if (auto* found = tintOf(child))
                return found;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return tintOf(rowNamed(longName)) != nullptr; }));
    ASSERT_TRUE(tintOf(rowNamed(longName))->isVisible()) << "the standard list tints the tail";

    store->showNewMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar.isNewMessageActive(); }));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        row = rowNamed(longName);
        return row && row->height() == 45.5;
    }));
    ASSERT_NE(tintOf(row), nullptr);
    EXPECT_FALSE(tintOf(row)->isVisible()) << "a destination's name is tinted";
    auto* heard = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->role(), QAccessible::Button);
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Channel ") + longName);

    // The corner of its box, outside the drawn rounding of 11, opens the channel.
    ASSERT_NE(store->state().selectedChannelID, std::optional<Uuid>(sub.id));
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, row->mapToScene({1, 1}).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sidebar.isNewMessageActive(); }))
        << "the corner of a destination took no click";
    EXPECT_EQ(store->state().selectedChannelID, std::optional<Uuid>(sub.id));
}

// The plain button style: pointing at "New channel" leaves its size and its capsule as they are.
TEST(SidebarRenders, NewChannelIsLeftAsItIsByThePointer) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    auto* button = namedItem(view.window.contentItem(), "newChannel");
    ASSERT_NE(button, nullptr);
    auto* capsule = button->property("background").value<QQuickItem*>();
    ASSERT_NE(capsule, nullptr);
    const QColor resting = capsule->property("color").value<QColor>();
    QTest::mouseMove(&view.window,
                     button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->property("hovered").toBool(); }));
    EXPECT_EQ(capsule->property("color").value<QColor>(), resting);
    EXPECT_EQ(button->scale(), 1.0);
}

// A hovered row's name shimmers while the workspace's motion effects are active; a launch that
// holds all motion still (the reference scene) shows none, whatever the motion switch says.
TEST(SidebarRenders, AHoveredRowShimmersOnlyWhileMotionIsActive) {
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "motion held still" : "motion active");
        FixtureWorkspace workspace(still);
        ASSERT_TRUE(workspace.store->state().motionEffectsEnabled);
        ChannelSidebarViewModel sidebar(workspace.store);
        ShownSidebar view(false, sidebar);
        ASSERT_TRUE(view.shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawnRows(view.window).size() >= 2; }));
        QQuickItem* row = nullptr;
        for (auto* each : drawnRows(view.window))
            if (!row && !each->property("isSelected").toBool())
                row = each;
        ASSERT_NE(row, nullptr);
        auto* name = namedItem(row, "channelName");
        ASSERT_NE(name, nullptr);
        // From outside the row onto it, wherever the pointer was left in the window before.
        QTest::mouseMove(&view.window, QPoint(2, 2));
        QTest::mouseMove(&view.window,
                         row->mapToScene({row->width() / 2, row->height() / 2}).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("hovered").toBool(); }));
        EXPECT_EQ(name->property("animating").toBool(), !still);
    }
}

// Only the drawn shapes take clicks: a row's rounded rectangle, the kebab's circle and a room
// action's rounded rectangle; a click in the corners of their boxes is not theirs (on the kebab it
// is the row's).
TEST(SidebarRenders, ARowItsKebabAndItsRoomActionsAnswerInTheirShapes) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnRows(view.window).size() >= 2; }));
    QQuickItem *selected = nullptr, *other = nullptr;
    for (auto* each : drawnRows(view.window))
        (each->property("isSelected").toBool() ? selected : other) = each;
    ASSERT_TRUE(selected && other);
    const auto clickAt = [&](QQuickItem* item, QPointF at) {
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    };
    const auto middle = [](QQuickItem* item) {
        return QPointF(item->width() / 2, item->height() / 2);
    };

    // The row's corner, outside its rounding, opens nothing.
    clickAt(other, {1, 1});
    EXPECT_FALSE(other->property("isSelected").toBool()) << "the row's corner opened it";

    // The kebab's corner is the row's: the menu stays shut.
    QQuickItem* kebab = shownKebab(selected);
    ASSERT_NE(kebab, nullptr);
    clickAt(kebab, {1, 1});
    EXPECT_FALSE(aPopupIsOpen(view.window)) << "the kebab's corner opened the room actions";
    clickAt(kebab, middle(kebab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return aPopupIsOpen(view.window); }));

    // The action's corner does nothing; its middle pins.
    const int index = selected->property("index").toInt();
    const Uuid channel = sidebar.model().at(index).id;
    const bool pinned = workspace.store->isPinned(channel);
    QQuickItem* action = nullptr;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (!action && child->property("symbolInset").isValid() && child->isVisible() &&
                child->property("text").toString() == pinActionTitle(sidebar.model().at(index)))
                action = child;
            walk(child);
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        walk(view.window.contentItem());
        return action != nullptr && action->isVisible() && action->width() > 0;
    }));
    clickAt(action, {1, 1});
    EXPECT_TRUE(aPopupIsOpen(view.window));
    EXPECT_EQ(workspace.store->isPinned(channel), pinned) << "the action's corner pinned";
    clickAt(action, middle(action));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.store->isPinned(channel) != pinned; }));
}

// The kebab is a plain button: held down it keeps its size and opacity.
TEST(SidebarRenders, TheKebabKeepsItsLookWhileHeld) {
    testing_render::SteppedAnimations animations;
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawnRows(view.window).empty(); }));
    QQuickItem* kebab = nullptr;
    for (auto* row : drawnRows(view.window))
        if (!kebab)
            kebab = shownKebab(row);
    ASSERT_NE(kebab, nullptr);
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(view.window, *kebab, animations.driver));
}

// "Clear search" under an empty search is a plain button too: held down it keeps its size and
// opacity, and released it clears the search.
TEST(SidebarRenders, ClearSearchKeepsItsLookWhileHeld) {
    testing_render::SteppedAnimations animations;
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    workspace.store->setSearchText("zzz matches nothing");
    auto* content = view.window.contentItem();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* button = namedItem(content, QStringLiteral("clearSearch"));
        return button && button->isVisible() && button->width() > 0;
    }));
    auto* clear = namedItem(content, QStringLiteral("clearSearch"));
    EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(view.window, *clear, animations.driver));
    EXPECT_EQ(workspace.store->state().searchText, "");
}

// A row's name runs to 6 points before the row's trailing padding (the trailing control lies
// over the row); the room actions' rows put an 18-point symbol column 10 points before the
// title and fill at 5 % under the pointer.
TEST(SidebarRenders, ARowsNameAndItsRoomActionsTakeTheirRoom) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawnRows(view.window).empty(); }));
    QQuickItem* row = nullptr;
    for (auto* each : drawnRows(view.window))
        if (each->property("isSelected").toBool())
            row = each;
    ASSERT_NE(row, nullptr);
    auto* name = namedItem(row, "channelName");
    ASSERT_NE(name, nullptr);
    const qreal nameEnd = name->mapToItem(row, {name->width(), 0}).x();
    // The inset, the least trailing space, and the stack's spacing before that space.
    EXPECT_NEAR(nameEnd, row->width() - 14 - 6 - 9, 0.5);

    // The selected row shows its kebab: open the room actions and point at the first.
    QQuickItem* kebab = shownKebab(row);
    ASSERT_NE(kebab, nullptr);
    QTest::mouseClick(&view.window, Qt::LeftButton, {},
                      kebab->mapToScene({kebab->width() / 2, kebab->height() / 2}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return aPopupIsOpen(view.window); }));
    QQuickItem* action = nullptr;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (!action && child->property("symbolInset").isValid() && child->isVisible() &&
                child->property("text").toString() ==
                    pinActionTitle(sidebar.model().at(row->property("index").toInt())))
                action = child;
            walk(child);
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        walk(view.window.contentItem());
        return action != nullptr && action->isVisible() && action->width() > 0;
    }));
    QTest::mouseMove(&view.window,
                     action->mapToScene({action->width() / 2, action->height() / 2}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return action->property("highlighted").toBool(); }));
    EXPECT_NEAR(action->property("fillColor").value<QColor>().alphaF(), 0.05, 0.002);
    QQuickItem* title = nullptr;
    const std::function<void(QQuickItem*)> findTitle = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (!title &&
                child->property("text").toString() == action->property("text").toString() &&
                child->inherits("QQuickText"))
                title = child;
            findTitle(child);
        }
    };
    findTitle(action);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->mapToItem(action, {0, 0}).x(), 12 + 18 + 10, 0.5);
    // The symbol stands in the middle of its 18-point column.
    const QString pinSymbol = sidebar.model().at(row->property("index").toInt()).isPinned
                                  ? QStringLiteral("pin.slash")
                                  : QStringLiteral("pin");
    QQuickItem* symbol = nullptr;
    const std::function<void(QQuickItem*)> findSymbol = [&](QQuickItem* item) {
        for (auto* child : item->childItems()) {
            if (!symbol && child->isVisible() && child->property("name").toString() == pinSymbol)
                symbol = child;
            findSymbol(child);
        }
    };
    findSymbol(action);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NEAR(symbol->mapToItem(action, {symbol->width() / 2, 0}).x(), 12 + 18 / 2.0, 0.5);
    // The two actions stand 2 apart.
    auto* menu = action->parentItem();
    ASSERT_NE(menu, nullptr);
    QList<QQuickItem*> actions;
    for (auto* child : menu->childItems())
        if (child->property("symbolInset").isValid() && child->isVisible())
            actions << child;
    ASSERT_EQ(actions.size(), 2);
    EXPECT_NEAR(actions[1]->y() - (actions[0]->y() + actions[0]->height()), 2, 0.01);
}

// The sub-channel sheet: Return creates wherever the focus is, a button included; its title
// (22, semibold) and field (15, regular) are in the rounded face, the filter chips in the plain
// system face.
TEST(SidebarRenders, TheSubchannelSheetCreatesOnReturnFromAButton) {
    FixtureWorkspace workspace;
    auto& store = workspace.store;
    ChannelSidebarViewModel sidebar(store);
    int parentRow = -1;
    for (int i = 0; i < sidebar.model().rowCount() && parentRow < 0; ++i)
        if (sidebar.model().at(i).canAddSubchannel)
            parentRow = i;
    ASSERT_GE(parentRow, 0);
    const auto parentID = sidebar.model().at(parentRow).id;
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    view.window.resize(900, 640);
    auto* chip = namedItem(view.window.contentItem(), "filter-all");
    ASSERT_NE(chip, nullptr);
    auto* chipLabel = chip->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(chipLabel, nullptr);
    EXPECT_EQ(chipLabel->property("font").value<QFont>().family(), DesignTheme::systemFamily());

    sidebar.beginSubchannel(parentRow);
    QObject* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = view.object->findChild<QObject*>(QStringLiteral("subchannelSheet"));
        return sheet && sheet->property("opened").toBool();
    }));
    auto* field = view.object->findChild<QQuickItem*>(QStringLiteral("subchannelName"));
    ASSERT_NE(field, nullptr);
    const QFont fieldFont = field->property("font").value<QFont>();
    EXPECT_EQ(fieldFont.family(), DesignTheme::roundedFamily());
    EXPECT_EQ(fieldFont.pixelSize(), 15);
    EXPECT_EQ(fieldFont.weight(), QFont::Normal);
    bool titled = false;
    for (auto* text : view.object->findChildren<QQuickItem*>())
        if (text->inherits("QQuickText") &&
            text->property("text").toString() == QStringLiteral("Add sub-channel")) {
            titled = true;
            const QFont title = text->property("font").value<QFont>();
            EXPECT_EQ(title.family(), DesignTheme::roundedFamily());
            EXPECT_EQ(title.pixelSize(), 22);
            EXPECT_EQ(title.weight(), QFont::DemiBold);
        }
    EXPECT_TRUE(titled);

    typeText(view.window, "  Notes ");
    QQuickItem* cancel = nullptr;
    for (auto* button : view.object->findChildren<QQuickItem*>())
        if (button->inherits("QQuickButton") &&
            button->property("text").toString() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    cancel->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(cancel->hasActiveFocus());
    QTest::keyClick(&view.window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sidebar.isSubchannelSheetPresented(); }));
    const auto& channels = store->state().channels;
    EXPECT_TRUE(std::ranges::any_of(channels, [&](const WorkspaceChannel& c) {
        return c.name == "Notes" && c.parentID == parentID;
    }));

    // Enter in the name field creates as Return does.
    sidebar.beginSubchannel(parentRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    field->forceActiveFocus(Qt::TabFocusReason);
    typeText(view.window, "Ideas");
    QTest::keyClick(&view.window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sidebar.isSubchannelSheetPresented(); }));
    EXPECT_TRUE(std::ranges::any_of(store->state().channels, [&](const WorkspaceChannel& c) {
        return c.name == "Ideas" && c.parentID == parentID;
    }));
}

// A menu opened with the pointer gives its first row the keyboard without drawing the focus ring
// round it; opened from the keyboard, the ring is drawn there. The channel options and a row's
// room actions, as drawn.
TEST(SidebarRenders, AMenuDrawsTheFocusRingOnItsFirstRowOnlyWhenOpenedFromTheKeyboard) {
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    view.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drawnRows(view.window).empty(); }));
    auto* content = view.window.contentItem();
    const auto kebab = [&]() -> QQuickItem* {
        for (auto* row : drawnRows(view.window))
            if (row->property("isSelected").toBool())
                for (auto* child : row->childItems())
                    if (child->property("symbol").toString() == QStringLiteral("ellipsis") &&
                        child->isVisible())
                        return child;
        return nullptr;
    };
    const struct {
        const char* menu;
        std::function<QQuickItem*()> button;
    } openers[] = {
        {"channel options", [&] { return namedItem(content, QStringLiteral("channelOptions")); }},
        {"room actions", kebab},
    };
    for (const auto& opener : openers) {
        for (const bool fromKeyboard : {false, true}) {
            SCOPED_TRACE(std::string(opener.menu) + (fromKeyboard ? ", keyboard" : ", pointer"));
            auto* button = opener.button();
            ASSERT_NE(button, nullptr);
            if (fromKeyboard) {
                button->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(&view.window, Qt::Key_Space);
            } else {
                QTest::mouseClick(
                    &view.window, Qt::LeftButton, {},
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
            }
            QQuickItem* first = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                first = view.window.activeFocusItem();
                return first && first->property("symbolInset").isValid() && first->width() > 0;
            })) << "the menu's first row has the keyboard";
            QQuickItem* ring = nullptr;
            for (auto* child : first->childItems())
                if (child->objectName() == QStringLiteral("menu-row-focus"))
                    ring = child;
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->isVisible(), fromKeyboard);
            // What the window shows on the ring's leading edge, halfway down the row.
            const QImage drawn = view.window.grabWindow();
            const qreal ratio = view.window.devicePixelRatio();
            const QPointF edge = ring->mapToScene({1, ring->height() / 2});
            const QColor pixel = drawn.pixelColor((edge * ratio).toPoint());
            const QColor accent = ring->property("contentColor").value<QColor>();
            const int off = std::abs(pixel.red() - accent.red()) +
                            std::abs(pixel.green() - accent.green()) +
                            std::abs(pixel.blue() - accent.blue());
            EXPECT_EQ(off < 40, fromKeyboard) << "drawn " << pixel.name().toStdString() << ", ring "
                                              << accent.name().toStdString();
            // The keyboard goes on inside the menu and brings the ring.
            if (!fromKeyboard) {
                QTest::keyClick(&view.window, Qt::Key_Down);
                auto* next = view.window.activeFocusItem();
                ASSERT_NE(next, first);
                QQuickItem* nextRing = nullptr;
                for (auto* child : next->childItems())
                    if (child->objectName() == QStringLiteral("menu-row-focus"))
                        nextRing = child;
                ASSERT_NE(nextRing, nullptr);
                EXPECT_TRUE(nextRing->isVisible());
            }
            QTest::keyClick(&view.window, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !aPopupIsOpen(view.window); }));
        }
    }
}

// A clicked filter chip becomes the current one, and a screen reader walking the window hears it
// as the selected chip, the active filter: selected, neither checkable nor checked; the two
// others are not selected. Beside the new-message canvas no chip is.
TEST(SidebarRenders, TheCurrentFilterChipIsHeardSelected) {
    const testing_workspace::ScreenReaderOn reader;  // running before the view is made
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    // The chips as the window's accessibility tree offers them, by the item each stands for.
    const auto heardChips = [&] {
        std::vector<QAccessibleInterface*> chips;
        std::vector<QAccessibleInterface*> pending{
            QAccessible::queryAccessibleInterface(&view.window)};
        while (!pending.empty()) {
            QAccessibleInterface* face = pending.back();
            pending.pop_back();
            if (!face)
                continue;
            if (face->object() && face->object()->objectName().startsWith(QStringLiteral("filter-")))
                chips.push_back(face);
            for (int i = 0; i < face->childCount(); ++i)
                pending.push_back(face->child(i));
        }
        return chips;
    };
    for (const char* picked : {"filter-unread", "filter-recent", "filter-all"}) {
        // The chips are a repeater's items: found through the item tree.
        const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == QLatin1String(picked))
                return at;
            for (auto* child : at->childItems())
                if (auto* found = find(child))
                    return found;
            return nullptr;
        };
        auto* chip = find(view.window.contentItem());
        ASSERT_NE(chip, nullptr) << picked;
        QTest::mouseClick(&view.window, Qt::LeftButton, {},
                          chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        QCoreApplication::processEvents();
        const auto chips = heardChips();
        ASSERT_EQ(chips.size(), 3u) << picked;
        for (QAccessibleInterface* face : chips) {
            const QString name = face->object()->objectName();
            const bool current = name == QLatin1String(picked);
            EXPECT_EQ(bool(face->state().selected), current) << picked << ": " << name.toStdString();
            EXPECT_FALSE(face->state().checkable) << name.toStdString();
            EXPECT_FALSE(face->state().checked) << name.toStdString();
            EXPECT_EQ(face->text(QAccessible::Description),
                      current ? QStringLiteral("Active filter") : QString())
                << name.toStdString();
        }
    }
    // Beside the new-message canvas the same chips are heard by their titles alone: none
    // selected, none described as the active filter, while the current one is still drawn so.
    workspace.store->showNewMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar.isNewMessageActive(); }));
    QCoreApplication::processEvents();
    const auto chips = heardChips();
    ASSERT_EQ(chips.size(), 3u);
    for (QAccessibleInterface* face : chips) {
        const QString name = face->object()->objectName();
        EXPECT_FALSE(face->state().selected) << name.toStdString();
        EXPECT_EQ(face->text(QAccessible::Description), QString()) << name.toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), face->object()->property("text").toString());
    }
}

// A screen reader hears the channel list as a list around its rows, and the menu "Channel
// options" opens as named as its button.
TEST(SidebarRenders, TheChannelListIsAListAndTheOptionsMenuIsNamedAsItsButton) {
    const testing_workspace::ScreenReaderOn reader;  // running before the view is made
    FixtureWorkspace workspace;
    ChannelSidebarViewModel sidebar(workspace.store);
    ShownSidebar view(false, sidebar);
    ASSERT_TRUE(view.shown);
    auto* button = view.object->findChild<QQuickItem*>(QStringLiteral("channelOptions"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(&view.window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2))
                          .toPoint());
    auto* archived = view.object->findChild<QObject*>(QStringLiteral("archivedMenuItem"));
    ASSERT_NE(archived, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return archived->property("visible").toBool(); }));
    QCoreApplication::processEvents();

    auto* window = QAccessible::queryAccessibleInterface(&view.window);
    const auto heard = testing_workspace::heardUnder(window);
    EXPECT_EQ(testing_workspace::countRole(window, QAccessible::List), 1);
    EXPECT_TRUE(heard.contains({QAccessible::Button, QStringLiteral("Channel options")}));
    // The menu itself is there, named as its button, with its rows.
    EXPECT_TRUE(heard.contains({QAccessible::PopupMenu, QStringLiteral("Channel options")}));
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const auto& element) {
        return element.second == QStringLiteral("Search channels");
    }));
}

}  // namespace
}  // namespace velnor
