// The files tab on screen over the fixture workspace: Preview and the thumbnail stay off for an
// attachment another member's message brought and open one attached from this computer (the
// composer or the tab, now or before a relaunch); the rows keep their
// fixed type, owner and date columns and their trailing "…", and the table stops at 760 points;
// a demo file's owner is drawn in the row's own style.
// First: the core headers, before Qt defines its keywords.
#include "core/stores/workspace/workspace_files_store.h"
#include "tests/workspace/screen_reader_on.h"
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QtQuickTest/quicktest.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/enum_names.h"
#include "core/platform/storage/user_defaults.h"
#include "core/platform/text/relative_date_format.h"
#include "core/stores/workspace/demo_fixtures.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/files/files_tab_view_model.h"

namespace velnor {
namespace {

struct FilesRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::vector<std::string> opened;
    std::unique_ptr<FilesTabViewModel> files;
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> tab;
    // What the tab reads; the fixture's store when none is set.
    std::shared_ptr<WorkspaceFilesStore> filesStore;

    QQuickItem* show(QSize size = {1600, 900}) {
        files = std::make_unique<FilesTabViewModel>(FilesTabViewModel::Dependencies{
            filesStore ? filesStore : WorkspaceFilesStore::over(store),
            [this](const std::string& url) { opened.push_back(url); }});
        DesignTheme::attach(engine, appearance);
        window.resize(size);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/files/FilesTabView.qml")));
        tab.reset(component.createWithInitialProperties(
            {{"viewModel", QVariant::fromValue(files.get())}}));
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
    // The drawn rows of the table, top first: the list's delegates are items, not children.
    static std::vector<QQuickItem*> rows(QQuickItem& root) {
        // The list applies a change of its model when it lays out, before the next frame: until
        // then the rows of a filter that emptied the table stand where they were, cut off from
        // the model, and go at that layout. Let it lay out, then delete the rows it let go of
        // (deleted later, and still drawn until then), so no row found here goes away under the
        // test.
        if (!QQuickTest::qWaitForPolish(root.window()))
            ADD_FAILURE() << "the window did not lay out";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QQuickItem*> found;
        std::vector<QQuickItem*> pending{&root};
        while (!pending.empty()) {
            QQuickItem* item = pending.back();
            pending.pop_back();
            if (item->objectName() == QStringLiteral("file-row") && item->isVisible())
                found.push_back(item->parentItem());
            for (auto* child : item->childItems())
                pending.push_back(child);
        }
        std::ranges::sort(found, {}, [](QQuickItem* r) { return r->mapToScene({0, 0}).y(); });
        return found;
    }
    static QQuickItem* named(QQuickItem& root, const QString& name) {
        if (root.objectName() == name)
            return &root;
        for (auto* child : root.childItems())
            if (auto* found = named(*child, name))
                return found;
        return nullptr;
    }
    static QRectF sceneRect(QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    }
};

// Preview and the image thumbnail are on for a file attached from this computer, through the
// composer or the tab, and stay on after a relaunch; a file another member's message carries
// stays off, with its reason.
TEST_F(FilesRenders, PreviewOpensAFileAttachedFromThisComputerAlsoAfterARelaunch) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto image = [&](const char* name) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        EXPECT_TRUE(picture.save(path));
        return QUrl::fromLocalFile(path);
    };
    const QUrl held = image("Held.png");
    const QUrl composed = image("Composed.png");
    // A teammate's message that names a file on this computer.
    auto received = message(WorkspaceChannel::productDeliveryPodID(), "from a teammate", 5);
    received.attachments = {WorkspaceAttachment::make(Uuid::random(), held.toString().toStdString(),
                                                      std::nullopt, std::nullopt, std::nullopt,
                                                      testing_workspace::kReference)};
    ASSERT_TRUE(store->insertMessage(received));
    // Picked in the composer and sent.
    ASSERT_TRUE(store->addAttachments(std::vector{WorkspaceAttachment::make(
        Uuid::random(), composed.toString().toStdString(), std::nullopt, std::nullopt,
        std::nullopt, testing_workspace::kReference + std::chrono::seconds(10))}));
    ASSERT_TRUE(store->sendMessage("the mock-up"));

    QQuickItem* root = nullptr;
    QQuickItem* preview = nullptr;
    QQuickItem* thumbnail = nullptr;
    const auto open = [&] {
        root = show();
        ASSERT_NE(root, nullptr);
        preview = root->findChild<QQuickItem*>(QStringLiteral("file-preview"));
        thumbnail = root->findChild<QQuickItem*>(QStringLiteral("file-detail-thumbnail"));
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(thumbnail, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }));
    };
    const auto click = [&](QQuickItem& item) {
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          item.mapToScene({item.width() / 2, item.height() / 2}).toPoint());
    };
    const auto rowNamed = [&](const QString& name) -> QQuickItem* {
        for (auto* row : rows(*root))
            if (row->property("name").toString() == name)
                return row;
        return nullptr;
    };
    const auto choose = [&](const QString& name) {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = rowNamed(name)); })) << name.toStdString();
        click(*row);
        ASSERT_EQ(files->detailName(), name);
    };
    // Opens `url` from its row, its tile and the panel drawing the picture.
    const auto opensFromThisComputer = [&](const QString& name, const QUrl& url) {
        choose(name);
        EXPECT_EQ(rowNamed(name)->property("thumbnailSource").toUrl(), url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(preview->isEnabled()); }));
        EXPECT_EQ(preview->property("unavailableReason").toString(), QString());
        EXPECT_EQ(thumbnail->property("source").toUrl(), url);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bool(thumbnail->property("showsImage").toBool()); }));
        opened.clear();
        click(*preview);
        EXPECT_EQ(opened, std::vector<std::string>{url.toString().toStdString()});
    };
    const auto staysOff = [&] {
        choose(QStringLiteral("Held.png"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->isEnabled(); }));
        EXPECT_EQ(preview->property("unavailableReason").toString(),
                  QStringLiteral("Preview is available for files attached from this computer."));
        EXPECT_EQ(thumbnail->property("source").toUrl(), QUrl());
        EXPECT_EQ(rowNamed(QStringLiteral("Held.png"))->property("thumbnailSource").toUrl(), QUrl());
        opened.clear();
        click(*preview);
        EXPECT_TRUE(opened.empty());
    };

    open();
    opensFromThisComputer(QStringLiteral("Composed.png"), composed);
    staysOff();
    // Attached through the tab.
    const QUrl here = image("Here.png");
    files->attach({here});
    opensFromThisComputer(QStringLiteral("Here.png"), here);
    // Drawn once the panel has faded in whole.
    auto* panel = root->findChild<QQuickItem*>(QStringLiteral("files-detail"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(panel->opacity(), 1.0); }))
        << panel->opacity();
    testing_render::save(window.grabWindow(), QStringLiteral("files-attached-here"));

    // Relaunched over the saved record: the same two open, the teammate's file still does not.
    settle(*store);
    tab.reset();
    files.reset();
    store = makeStore();
    ASSERT_TRUE(store->state().didRestorePersistedState);
    open();
    opensFromThisComputer(QStringLiteral("Composed.png"), composed);
    opensFromThisComputer(QStringLiteral("Here.png"), here);
    staysOff();
}

// An action that is off stays a button to assistive technology, its reason read as its hint.
TEST_F(FilesRenders, AnActionThatIsOffIsStillAButtonHeardWithItsReason) {
    const testing_workspace::ScreenReaderOn reader;
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* download = root->findChild<QQuickItem*>(QStringLiteral("file-download"));
    ASSERT_NE(download, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return download->isVisible(); }));
    ASSERT_FALSE(download->isEnabled());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(download);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Description), files->downloadUnavailableMessage());
    EXPECT_FALSE(files->downloadUnavailableMessage().isEmpty());
}

// "Files" is heard as the plain text it is: nothing in the tab is a heading.
TEST_F(FilesRenders, TheTitleIsPlainTextAndNothingIsAHeading) {
    const testing_workspace::ScreenReaderOn reader;
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* title = named(*root, QStringLiteral("files-title"));
    ASSERT_NE(title, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Files"));
    int headings = 0;
    testing_workspace::eachAccessible(QAccessible::queryAccessibleInterface(&window),
                                      [&](QAccessibleInterface& node) {
                                          headings += node.role() == QAccessible::Heading;
                                      });
    EXPECT_EQ(headings, 0);
}

TEST_F(FilesRenders, RowsKeepFixedColumnsAndTheTableStopsAt760) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* table = root->findChild<QQuickItem*>(QStringLiteral("files-table"));
    ASSERT_NE(table, nullptr);
    // The window leaves room for more, with the detail panel beside the table.
    EXPECT_EQ(root->property("tableWidth").toReal(), 760);
    const auto drawn = rows(*root);
    const auto& demo = WorkspaceFilesDemo::rows(store->environmentPolicy());
    ASSERT_EQ(drawn.size(), demo.size());
    for (std::size_t n = 0; n < drawn.size(); ++n) {
        QQuickItem& row = *drawn[n];
        EXPECT_EQ(row.property("ownerColumn").toReal(), 140);
        EXPECT_EQ(row.property("dateColumn").toReal(), 100);
        auto* glyph = named(row, QStringLiteral("file-row-ellipsis"));
        EXPECT_NE(glyph, nullptr) << n;
        if (glyph) {
            EXPECT_TRUE(glyph->isVisible());
            EXPECT_EQ(glyph->property("name").toString(), "ellipsis");
            EXPECT_EQ(glyph->property("size").toReal(), 13);
            // Trailing in the 28-point cell, inside the row's 14-point padding.
            EXPECT_NEAR(sceneRect(*glyph).right(), sceneRect(row).right() - 14, 0.5) << n;
        }

        // The owner is drawn as the row names them: its style, no agent, no picture.
        QQuickItem* avatar = nullptr;
        std::vector<QQuickItem*> pending{&row};
        while (!avatar && !pending.empty()) {
            QQuickItem* item = pending.back();
            pending.pop_back();
            if (item->metaObject()->indexOfProperty("avatarStyle") >= 0)
                avatar = item;
            for (auto* child : item->childItems())
                pending.push_back(child);
        }
        ASSERT_NE(avatar, nullptr) << n;
        EXPECT_EQ(avatar->property("name").toString().toStdString(), demo[n].sharedByName);
        EXPECT_EQ(avatar->property("avatarStyle").toString().toStdString(),
                  enumName(demo[n].sharedByAvatar));
        EXPECT_FALSE(avatar->property("isAgent").toBool()) << demo[n].sharedByName;
        EXPECT_EQ(avatar->property("avatarURL").toString(), QString());
    }
}

// The scroll view takes all the width the panel leaves, with the 760-point table at its leading
// edge and the panel 28 points in from the trailing edge; the name and owner run to the ends of
// their columns, and a type or date too long for its column goes on to a second line.
TEST_F(FilesRenders, TheTableHugsTheLeadingEdgeAndThePanelTheTrailingOne) {
    QQuickItem* root = show({1600, 900});
    ASSERT_NE(root, nullptr);
    auto* table = root->findChild<QQuickItem*>(QStringLiteral("files-table"));
    auto* panel = root->findChild<QQuickItem*>(QStringLiteral("files-detail"));
    ASSERT_TRUE(table && panel);
    ASSERT_TRUE(files->hasDetail());
    EXPECT_NEAR(sceneRect(*panel).right(), 1600 - 28, 0.5);
    EXPECT_EQ(panel->width(), 300);
    EXPECT_NEAR(sceneRect(*table).right(), sceneRect(*panel).left() - 22, 0.5);
    const auto drawn = rows(*root);
    ASSERT_FALSE(drawn.empty());
    bool wrapped = false;
    for (QQuickItem* row : drawn) {
        EXPECT_NEAR(sceneRect(*row).left(), 40, 0.5);
        EXPECT_EQ(row->width(), 760);
        auto* name = named(*row, QStringLiteral("file-row-name"));
        auto* kind = named(*row, QStringLiteral("file-row-kind"));
        auto* owner = named(*row, QStringLiteral("file-row-owner"));
        auto* date = named(*row, QStringLiteral("file-row-date"));
        ASSERT_TRUE(name && kind && owner && date);
        EXPECT_NEAR(sceneRect(*name).right(), sceneRect(*kind).left(), 0.5);
        EXPECT_NEAR(sceneRect(*owner).right(), sceneRect(*date).left(), 0.5);
        for (auto* cell : {kind, date}) {
            EXPECT_FALSE(cell->property("truncated").toBool())
                << cell->property("text").toString().toStdString();
            wrapped = wrapped || cell->property("lineCount").toInt() > 1;
        }
    }
    EXPECT_TRUE(wrapped) << "\"Yesterday, 4:18 PM\" takes two lines in 100 points";
}

// The detail panel's subtitle, owner and date have no line limit: each wraps inside the panel's
// content, 20 points in from its edges.
TEST_F(FilesRenders, TheDetailTextsWrapInsideThePanel) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* panel = root->findChild<QQuickItem*>(QStringLiteral("files-detail"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(files->hasDetail());
    const QRectF content = sceneRect(*panel).adjusted(20, 20, -20, -28);
    for (const char* name : {"file-detail-subtitle", "file-detail-owner", "file-detail-date"}) {
        auto* text = named(*panel, QString::fromUtf8(name));
        ASSERT_NE(text, nullptr) << name;
        EXPECT_NE(text->property("wrapMode").toInt(), 0) << name;  // not Text.NoWrap
        EXPECT_EQ(text->property("elide").toInt(), int(Qt::ElideNone)) << name;
        EXPECT_EQ(text->property("maximumLineCount").toInt(), std::numeric_limits<int>::max())
            << name;
        EXPECT_LE(sceneRect(*text).right(), content.right() + 0.5) << name;
        EXPECT_NEAR(sceneRect(*text).right(), content.right(), 0.5) << name << " runs to the edge";
    }
}

// The present instant moves on under the shown tab; a click on a row redraws the table, and the
// attached file's date then reads from the new instant.
TEST_F(FilesRenders, ARelativeDateIsWrittenAgainAtTheNextRedraw) {
    struct Later final : WorkspaceFilesStore {
        std::shared_ptr<WorkspaceFilesStore> inner;
        std::chrono::milliseconds later{0};
        explicit Later(std::shared_ptr<WorkspaceFilesStore> files) : inner(std::move(files)) {}
        ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
            return inner->observe(std::move(callback));
        }
        const WorkspaceStoreState& state() const override { return inner->state(); }
        std::vector<WorkspaceAttachment> workspaceAttachments() const override {
            return inner->workspaceAttachments();
        }
        const EnvironmentPolicy& environmentPolicy() const override {
            return inner->environmentPolicy();
        }
        Timestamp currentDate() const override { return inner->currentDate() + later; }
        std::vector<WorkspaceAttachment> addAttachments(
            const std::vector<std::string>& urls) override {
            return inner->addAttachments(urls);
        }
        bool isLocalAttachment(const WorkspaceAttachment& attachment) const override {
            return inner->isLocalAttachment(attachment);
        }
        void showToast(std::string message) override { inner->showToast(std::move(message)); }
    };
    auto later = std::make_shared<Later>(WorkspaceFilesStore::over(store));
    filesStore = later;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto added = later->addAttachments(
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("Notes.txt"))).toString().toStdString()});
    ASSERT_EQ(added.size(), 1u);
    // The tab's present starts at the file's stamp.
    const auto present = [&](std::chrono::milliseconds after) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(added[0].addedAt -
                                                                     later->inner->currentDate()) +
               after;
    };
    later->later = present(std::chrono::milliseconds(0));
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    const auto dateOfFirst = [&] {
        const auto drawn = rows(*root);
        auto* date = drawn.empty() ? nullptr : named(*drawn[0], QStringLiteral("file-row-date"));
        return date ? date->property("text").toString() : QString();
    };
    const auto since = [&](std::chrono::milliseconds age) {
        const auto text = RelativeDateFormat::current().format(
            RelativeDateFormat::distance(added[0].addedAt, added[0].addedAt + age));
        return QString::fromStdString(text);
    };
    ASSERT_EQ(dateOfFirst(), since(std::chrono::milliseconds(0)));
    later->later = present(std::chrono::minutes(2));
    const auto drawn = rows(*root);
    ASSERT_GE(drawn.size(), 2u);
    auto* second = named(*drawn[1], QStringLiteral("file-row"));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(*second).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return files->selectedID() != std::nullopt &&
               dateOfFirst() != since(std::chrono::milliseconds(0));
    }));
    EXPECT_EQ(dateOfFirst(), since(std::chrono::minutes(2)));
}

// A row takes the pointer in its rounded rectangle, up to its edges, but not in the corners of its
// box outside the 14-point rounding.
TEST_F(FilesRenders, ARowAnswersInItsRoundedRectangleOnly) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    std::vector<QQuickItem*> drawn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawn = rows(*root)).size() >= 2; }));
    auto* button = named(*drawn[1], QStringLiteral("file-row"));
    ASSERT_NE(button, nullptr);
    const QString name = drawn[1]->property("name").toString();
    const auto before = files->selectedID();
    ASSERT_NE(files->detailName(), name);
    const auto clickAt = [&](QPointF at) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, button->mapToScene(at).toPoint());
    };
    const qreal w = button->width(), h = button->height();
    for (const QPointF corner : {QPointF(1.5, 1.5), QPointF(w - 1.5, 1.5), QPointF(1.5, h - 1.5),
                                 QPointF(w - 1.5, h - 1.5)}) {
        clickAt(corner);
        EXPECT_EQ(files->selectedID(), before)
            << "the corner at " << corner.x() << ", " << corner.y() << " selected the row";
    }
    // Inside the rounding, near the same corner: the row is selected.
    clickAt({5.5, 5.5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->detailName() == name; }));
    EXPECT_NE(files->selectedID(), before);
}

// The panel ends 28 points under Download (its 20 and 8 more); its close button answers only a
// press inside its circle, with no wash or tooltip while hovered.
TEST_F(FilesRenders, TheDetailPanelEndsUnderDownloadAndClosesFromItsCircleOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Notes.txt"));
    ASSERT_EQ(store
                  ->addAttachments(
                      std::vector<std::string>{QUrl::fromLocalFile(path).toString().toStdString()})
                  .size(),
              1u);
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* panel = root->findChild<QQuickItem*>(QStringLiteral("files-detail"));
    auto* download = root->findChild<QQuickItem*>(QStringLiteral("file-download"));
    auto* close = root->findChild<QQuickItem*>(QStringLiteral("file-detail-close"));
    ASSERT_TRUE(panel && download && close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible() && close->width() > 0; }));
    EXPECT_NEAR(sceneRect(*panel).bottom() - sceneRect(*download).bottom(), 28, 0.5);

    const QPointF centre = sceneRect(*close).center();
    QTest::mouseMove(&window, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(close->property("hovered").toBool()); }));
    auto* fill = close->property("background").value<QQuickItem*>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 0);
    // The attached tooltip asks to be shown at once; its delay belongs to the popup.
    for (QObject* child : close->children()) {
        if (QByteArray(child->metaObject()->className()).contains("ToolTipAttached")) {
            EXPECT_FALSE(child->property("visible").toBool());
        }
    }

    // The square's corner lies outside the circle.
    const QPoint corner = sceneRect(*close).topLeft().toPoint() + QPoint(2, 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, corner);
    EXPECT_FALSE(files->detailName().isEmpty());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(files->detailName().isEmpty()); }));
}

// Pressing neither shrinks nor fades `button`: it keeps scale and opacity 1 for longer than the
// kit's press feedback would take to show. A button that goes away while pressed fails it.
bool staysStillWhilePressed(QQuickWindow& window, QQuickItem& button) {
    const QPoint centre = button.mapToScene({button.width() / 2, button.height() / 2}).toPoint();
    const QPointer<QQuickItem> held(&button);
    QTest::mousePress(&window, Qt::LeftButton, {}, centre);
    const bool moved = QTest::qWaitFor(
        [&] { return !held || held->scale() != 1 || held->opacity() != 1; }, 250);
    const bool pressed = held && held->property("pressed").toBool();
    QTest::mouseRelease(&window, Qt::LeftButton, {}, centre);
    return pressed && !moved;
}

// The search field's clear button is the bare tertiary "xmark.circle.fill" 14 points in from the
// field's end and 9 after the text: under the pointer it shows no wash or tooltip, a press leaves
// its look, and a click empties the query and leaves the keyboard focus where it was. A row keeps
// its look while pressed too.
TEST_F(FilesRenders, TheClearButtonIsABareGlyphAndPressesLeaveLooksAlone) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* field = named(*root, QStringLiteral("files-search"));
    auto* clear = named(*root, QStringLiteral("search-field-clear"));
    auto* text = field ? named(*field, QStringLiteral("input-field-text")) : nullptr;
    ASSERT_TRUE(field && clear && text);
    EXPECT_FALSE(clear->isVisible());

    files->setQuery(QStringLiteral("plan"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisible(); }));
    EXPECT_EQ(clear->property("accessibleName").toString(), QStringLiteral("Clear file search"));
    auto* glyph = clear->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->property("name").toString(), QStringLiteral("xmark.circle.fill"));
    const QRectF mark = sceneRect(*glyph);
    EXPECT_NEAR(mark.right(), sceneRect(*field).right() - 14, 0.5);
    EXPECT_NEAR(mark.left() - sceneRect(*text).right(), 9, 0.5);
    EXPECT_NEAR(mark.center().y(), sceneRect(*field).center().y(), 0.5);

    // The disc is drawn in the tertiary ink (0.61 grey in the light appearance), not the
    // secondary one (0.49).
    ASSERT_TRUE(QTest::qWaitFor([&] { return glyph->width() > 0; }));
    const QImage still = window.grabWindow();
    testing_render::save(still, QStringLiteral("files-search-clear"));
    const qreal ratio = still.devicePixelRatio();
    const QRect box((mark.topLeft() * ratio).toPoint(), (mark.bottomRight() * ratio).toPoint());
    int darkest = 255;
    for (int y = box.top(); y < box.bottom(); ++y)
        for (int x = box.left(); x < box.right(); ++x)
            darkest = std::min(darkest, qGray(still.pixel(x, y)));
    EXPECT_NEAR(darkest, qRound(0.61 * 255), 6);

    const QPointF centre = mark.center();
    QTest::mouseMove(&window, QPoint(2, 2));
    QTest::mouseMove(&window, centre.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(clear->property("hovered").toBool()); }));
    for (QObject* child : clear->children()) {
        if (QByteArray(child->metaObject()->className()).contains("ToolTipAttached")) {
            EXPECT_FALSE(child->property("visible").toBool());
        }
    }
    EXPECT_EQ(window.grabWindow().copy(box), still.copy(box)) << "hovering changed the button";
    EXPECT_TRUE(staysStillWhilePressed(window, *clear));
    EXPECT_EQ(files->query(), QString()) << "the press above was a click";

    // Clicked while the field has no focus, the field stays without it; clicked while the field
    // has it, the field keeps it.
    files->setQuery(QStringLiteral("plan"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisible(); }));
    EXPECT_FALSE(field->property("focused").toBool());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(files->query(), QString());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(field->property("focused").toBool());
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(*text).center().toPoint());
    ASSERT_TRUE(field->property("focused").toBool());
    QTest::keyClick(&window, 'a');
    QTest::keyClick(&window, 'b');
    ASSERT_EQ(files->query(), QStringLiteral("ab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clear->isVisible(); }));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(files->query(), QString());
    EXPECT_TRUE(field->property("focused").toBool());

    // A row is plain: a press neither shrinks nor fades it.
    std::vector<QQuickItem*> drawn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (drawn = rows(*root)).size() >= 2; }));
    auto* button = named(*drawn[1], QStringLiteral("file-row"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(staysStillWhilePressed(window, *button));
    EXPECT_EQ(files->detailName(), drawn[1]->property("name").toString());
}

// Under reduced motion the detail panel still fades out and in.
// The search field is plain: focused, it keeps its 1-point hairline and draws no focus ring,
// and increased contrast does not swap the hairline for the primary ink either.
TEST_F(FilesRenders, TheFocusedSearchFieldKeepsItsHairline) {
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* field = named(*root, QStringLiteral("files-search"));
    auto* text = field ? named(*field, QStringLiteral("input-field-text")) : nullptr;
    ASSERT_TRUE(field && text);
    // The rim along the top and the bottom edge, clear of the corners and of the caret.
    const auto rim = [&] {
        const QImage shot = window.grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        const QRectF box = sceneRect(*field);
        const QRect top(QPointF((box.left() + 16) * ratio, box.top() * ratio).toPoint(),
                        QSize(qRound((box.width() - 32) * ratio), qRound(4 * ratio)));
        const QRect bottom = top.translated(0, qRound((box.height() - 4) * ratio));
        return std::make_pair(shot.copy(top), shot.copy(bottom));
    };
    const auto plain = rim();
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(*text).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->property("focused").toBool(); }));
    testing_render::save(window.grabWindow(), QStringLiteral("files-search-focused"));
    EXPECT_TRUE(rim() == plain) << "focus changed the field's rim";
    appearance.setIncreasedContrastOverride(QStringLiteral("on"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->property("focused").toBool());
    EXPECT_TRUE(rim() == plain) << "increased contrast changed the focused field's rim";
    text->setFocus(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->property("focused").toBool(); }));
    EXPECT_TRUE(rim() == plain) << "increased contrast changed the field's rim";
}

// The files tab with its animations stepped by the test, from its window on.
struct FilesMotion : testing_render::SteppedFromTheFirst, FilesRenders {};

TEST_F(FilesMotion, TheDetailPanelFadesAlsoUnderReducedMotion) {
    auto& frames = animations.driver;
    appearance.setReduceMotionOverride(QStringLiteral("on"));
    ASSERT_TRUE(appearance.reduceMotion());
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* panel = named(*root, QStringLiteral("files-detail"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(frames.advanceUntil([&] { return panel->opacity() == 1; }));
    // Three frames in, the panel is drawn part of the way.
    const auto fades = [&] {
        frames.advanceBy(48);
        return panel->opacity() > 0 && panel->opacity() < 1;
    };
    const QString first = files->detailName();
    files->closeDetail();
    EXPECT_TRUE(fades()) << "it went at once";
    ASSERT_TRUE(frames.advanceUntil([&] { return !panel->isVisible(); }));
    const auto drawn = rows(*root);
    ASSERT_FALSE(drawn.empty());
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneRect(*drawn[0]).center().toPoint());
    EXPECT_EQ(files->detailName(), first);
    EXPECT_TRUE(fades()) << "it came at once";
    EXPECT_TRUE(frames.advanceUntil([&] { return panel->opacity() == 1; }));
}

// The first frame makes only the rows on screen; the rows the list keeps ready below them are
// made once it is drawn.
TEST_F(FilesRenders, RowsBelowTheScreenFollowTheFirstFrame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::string> urls;
    for (int i = 0; i < 40; ++i)
        urls.push_back(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Report-%1.pdf").arg(i)))
                           .toString()
                           .toStdString());
    ASSERT_EQ(store->addAttachments(urls).size(), urls.size());
    files = std::make_unique<FilesTabViewModel>(
        FilesTabViewModel::Dependencies{WorkspaceFilesStore::over(store), {}});
    DesignTheme::attach(engine, appearance);
    window.resize(1600, 900);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/files/FilesTabView.qml")));
    tab.reset(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(files.get())}}));
    auto* root = qobject_cast<QQuickItem*>(tab.get());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    // Held back, so the first frame is looked at before the rows below are made.
    auto* fill = root->findChild<QObject*>(QStringLiteral("files-cache-fill"));
    ASSERT_NE(fill, nullptr);
    QMetaObject::invokeMethod(fill, "stop");
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto first = rows(*root);
    ASSERT_GE(first.size(), 8u);
    for (auto* row : first)
        EXPECT_LT(sceneRect(*row).top(), window.height()) << "a row below the screen was made";

    QMetaObject::invokeMethod(fill, "triggered");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto made = rows(*root);
        return !made.empty() && sceneRect(*made.back()).top() >= window.height() + 250;
    })) << "the rows kept ready below the screen were not made";
    // Those on screen stay the ones the first frame made.
    const auto after = rows(*root);
    ASSERT_GT(after.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(after[i], first[i]);
}


// The workspace canvas is scaled into the window by a fraction, so a tile's corners and edges
// fall between pixels. In the dark appearance the white glyph tiles sit on the dark panel: a
// pixel row the fill leaves out (the software renderer drew a rounded box's corners and strips
// apart, and they missed each other) shows as a dark line across the tile. The selected row's
// rounded fill is drawn the same way. Nothing of either may spill past its sides.
TEST_F(FilesRenders, RoundedTilesAndTheSelectedRowStayWholeOnTheDarkPanelAtAnyScale) {
    appearance.setMode(QStringLiteral("dark"));
    window.setColor(DesignTheme(&appearance).detailPanelFill());
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    auto* detail = root->findChild<QQuickItem*>(QStringLiteral("files-detail"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(detail->opacity(), 1.0); }));
    const auto near = [](QRgb pixel, QRgb wanted) {
        return std::abs(qRed(pixel) - qRed(wanted)) <= 3 &&
               std::abs(qGreen(pixel) - qGreen(wanted)) <= 3 &&
               std::abs(qBlue(pixel) - qBlue(wanted)) <= 3;
    };
    root->setTransformOrigin(QQuickItem::TopLeft);
    // The frame's scale at a 1600 x 1000 window, and others on either side of 1; at the first,
    // the tab moved down by every twentieth of a pixel too, so each edge falls everywhere
    // between two pixel rows.
    std::vector<std::pair<qreal, qreal>> cases;
    for (const qreal scale : {0.9231, 0.87, 0.9583, 1.13, 1.25})
        cases.emplace_back(scale, 0);
    for (int step = 1; step < 20; ++step)
        cases.emplace_back(0.9231, step / 20.0);
    for (const auto& [scale, offset] : cases) {
        root->setScale(scale);
        root->setY(offset);
        root->setSize(QSizeF(window.size()) / scale);
        QCoreApplication::processEvents();
        const QImage shot = window.grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        if (offset == 0)
            testing_render::save(shot, QStringLiteral("files-dark-tiles-%1").arg(scale));
        std::vector<QQuickItem*> boxes;
        std::vector<QQuickItem*> dividers;
        std::vector<QQuickItem*> pending{root};
        while (!pending.empty()) {
            QQuickItem* item = pending.back();
            pending.pop_back();
            for (auto* child : item->childItems())
                pending.push_back(child);
            const bool tile = item->objectName() == QStringLiteral("thumbnail-glyph-tile");
            const bool fill = item->objectName() == QStringLiteral("file-row-fill") &&
                              item->property("color").value<QColor>().alpha() > 0;
            if ((tile || fill) && item->isVisible())
                boxes.push_back(item);
            if (item->objectName() == QStringLiteral("file-row-divider") && item->isVisible())
                dividers.push_back(item);
        }
        // Every divider is drawn: some pixel of its column differs from the panel around it.
        EXPECT_EQ(dividers.size(), 3u) << scale;
        for (QQuickItem* divider : dividers) {
            const QRectF at = sceneRect(*divider);
            const int x = qRound(at.center().x() * ratio);
            const QRgb panel = shot.pixel(x, qFloor(at.top() * ratio) - 3);
            bool drawn = false;
            for (int y = qFloor(at.top() * ratio) - 1; y <= qCeil(at.bottom() * ratio); ++y)
                drawn = drawn || !near(shot.pixel(x, y), panel);
            EXPECT_TRUE(drawn) << "the divider at " << at.y() << " at scale " << scale;
        }
        // The five rows' tiles, the selected file's in the panel, and the selected row.
        EXPECT_EQ(boxes.size(), 7u) << scale;
        for (QQuickItem* box : boxes) {
            const QRectF at = sceneRect(*box);
            const QRectF pixels(at.topLeft() * ratio, at.size() * ratio);
            const qreal radius = box->property("radius").toReal() * scale * ratio;
            const bool tile = box->objectName() == QStringLiteral("thumbnail-glyph-tile");
            const QString what = tile ? box->parentItem()->property("symbol").toString()
                                      : QStringLiteral("the selected row");
            // Along both sides (beside the glyph), from half a corner below the top to half a
            // corner above the foot, where the arcs are in by less than a third of the radius:
            // the tile's white, the row's one fill.
            const QRgb fill = tile ? qRgb(255, 255, 255)
                                   : shot.pixel(qRound(pixels.left() + radius * 0.6),
                                                qRound(pixels.center().y()));
            int wrong = 0;
            QPoint first;
            const auto expect = [&](int x, int y, QRgb wanted) {
                if (!near(shot.pixel(x, y), wanted) && wrong++ == 0)
                    first = {x, y};
            };
            for (int y = qCeil(pixels.top() + radius / 2); y <= pixels.bottom() - radius / 2; ++y)
                for (const qreal from :
                     {pixels.left() + radius * 0.35, pixels.right() - radius * 0.9})
                    for (int x = qCeil(from); x <= qFloor(from + radius * 0.55); ++x)
                        expect(x, y, fill);
            // Two pixels beyond each side, what is behind the box, as it is further out.
            for (int y = qFloor(pixels.top()); y <= qCeil(pixels.bottom()); ++y) {
                const int left = qFloor(pixels.left()) - 2;
                const int right = qCeil(pixels.right()) + 1;
                expect(left, y, shot.pixel(left - 4, y));
                expect(right, y, shot.pixel(right + 4, y));
            }
            EXPECT_EQ(wrong, 0) << what.toStdString() << " at scale " << scale << " from "
                                << pixels.x() << "," << pixels.y() << ": first at " << first.x()
                                << "," << first.y() << " "
                                << QColor(shot.pixel(first)).name().toStdString();
        }
    }
}

}  // namespace
}  // namespace velnor
