#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/storage/atomic_file.h"
#include "tests/support/temp_dir.h"
#include "workspace/services/design_image_provider.h"
#include "workspace/services/first_frame_warm_up.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    return readFileIfPresent(file).value_or(std::string());
}

void writeAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A window of `content` (texts in the design's fonts, icons), shown until its first frame is
// drawn; `late` makes another text and icon when it is made active.
struct Scene {
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow window;

    explicit Scene(const QString& content) {
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import QtQuick\n"
                           "import Velnor\n"
                           "Column {\n"
                           "  %1\n"
                           "  Loader { objectName: 'late'; active: false\n"
                           "    sourceComponent: Column {\n"
                           "      Text { text: 'Later'; font: Theme.roundedFont(22, 'bold') }\n"
                           "      Icon { name: 'gearshape'; size: 20 } } }\n"
                           "}\n")
                .arg(content)
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/WarmUpProbe.qml")));
        EXPECT_FALSE(component.isError()) << component.errorString().toStdString();
        root.reset(component.create());
        window.resize(200, 200);
        if (auto* item = qobject_cast<QQuickItem*>(root.get()))
            item->setParentItem(window.contentItem());
    }

    QFont fontOf(const char* name) const {
        return root->findChild<QObject*>(QString::fromLatin1(name))
            ->property("font")
            .value<QFont>();
    }

    void showUntilFirstFrame(FirstFrameWarmUp& warmUp) {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { drawn = true; });
        warmUp.finishAtFirstFrame(window);
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return drawn; }));
        warmUp.wait();
    }
    bool drawn = false;
};

const QString kFonts = QStringLiteral(
    "Text { objectName: 'title'; text: 'Title'; font: Theme.roundedFont(17, 'semibold') }\n"
    "Text { objectName: 'body'; text: 'Body'; font: Theme.roundedFont(13, 'regular') }\n");
const QString kFontsAndIcon = kFonts + QStringLiteral("Icon { name: 'gearshape'; size: 18 }\n");

// The fonts' pixel sizes and weights, in order.
std::vector<std::pair<int, int>> sizesAndWeights(std::vector<QFont> fonts) {
    std::vector<std::pair<int, int>> out;
    for (const QFont& font : fonts)
        out.emplace_back(font.pixelSize(), static_cast<int>(font.weight()));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FirstFrameWarmUp, AFirstFrameLeavesWhatItAskedForAndTheNextLaunchMakesItAhead) {
    testing::TempDir temp;
    const fs::path file = temp / "cache/velnor/first-frame-warm-up";
    {
        FirstFrameWarmUp warmUp(file);
        EXPECT_TRUE(warmUp.loadFonts().empty()) << "no list before the first launch";
        Scene scene(kFontsAndIcon);
        scene.showUntilFirstFrame(warmUp);
        // What is asked for after the first frame is not the first frame's.
        QObject* late = scene.root->findChild<QObject*>(QStringLiteral("late"));
        late->setProperty("active", true);
        QTest::qWait(0);
        ASSERT_NE(late->property("item").value<QObject*>(), nullptr);
    }
    const auto list = FirstFrameWarmUp::parse(readAll(file));
    EXPECT_EQ(sizesAndWeights(list.fonts),
              (std::vector<std::pair<int, int>>{{13, QFont::Normal}, {17, QFont::DemiBold}}))
        << readAll(file);
    ASSERT_EQ(list.pictures.size(), 1u) << readAll(file);
    EXPECT_TRUE(list.pictures[0].id.startsWith(QStringLiteral("symbol/")))
        << list.pictures[0].id.toStdString();

    {
        // The next launch: the listed fonts are the very fonts the design makes, so Qt's font
        // cache finds them made. (Drawing the pictures ahead is the next test's: this process
        // has them drawn already, and Qt keeps them, so this frame asks for none.)
        FirstFrameWarmUp warmUp(file);
        const auto fonts = warmUp.loadFonts();
        Scene scene(kFonts);
        ASSERT_EQ(fonts.size(), 2u);
        for (const char* name : {"title", "body"})
            EXPECT_EQ(std::count(fonts.begin(), fonts.end(), scene.fontOf(name)), 1) << name;
        scene.showUntilFirstFrame(warmUp);
    }
    EXPECT_TRUE(FirstFrameWarmUp::parse(readAll(file)).pictures.empty()) << readAll(file);
    const auto stamp = fileStampAt(file);
    ASSERT_TRUE(stamp);
    {
        // The same first frame again: the list is left as it is.
        FirstFrameWarmUp warmUp(file);
        Scene scene(kFonts);
        scene.showUntilFirstFrame(warmUp);
    }
    EXPECT_EQ(fileStampAt(file), stamp);
    {
        // A first frame that asks for another font: the list follows it.
        FirstFrameWarmUp warmUp(file);
        Scene scene(QStringLiteral("Text { text: 'Other'; font: Theme.roundedFont(21, 'bold') }"));
        scene.showUntilFirstFrame(warmUp);
    }
    EXPECT_EQ(sizesAndWeights(FirstFrameWarmUp::parse(readAll(file)).fonts),
              (std::vector<std::pair<int, int>>{{21, QFont::Bold}}))
        << readAll(file);
}

// The list is the user's own file, but anything may have happened to it: what does not read is
// passed over, what reads is kept, and the first frame writes a sound list in its place.
TEST(FirstFrameWarmUp, AListThatDoesNotReadIsPassedOverAndWrittenAfresh) {
    const std::string lines =
        "font 13 600 Quicksand\n"
        "font 13 600 Quicksand\n"  // twice: made once
        "font 0 400 Quicksand\n"
        "font 513 400 Quicksand\n"
        "font 12 50 Quicksand\n"
        "font 12 1000 Quicksand\n"
        "font 12 400\n"
        "font twelve 400 Quicksand\n"
        "font 14x 600 Quicksand\n"  // a number is the whole field
        "font 15 600x Quicksand\n"
        "font 12 400 \n"
        "fonts 12 400 Quicksand\n"
        "picture 18 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 5000 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture -2 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 19x 19 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 20 20x symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 18 18\n"
        "picture 20 20 symbol/ff000000/../../../../etc/passwd\n"
        // Legal for the provider, but no view asks for a shadow blurred over 2,000 points.
        "picture -1 -1 shadow/96x96/8/2000/ff000000\n"
        "\x01\xff\xfe garbage\n"
        "picture -1 -1 shadow/34x34/17/14/01000000";  // the last line without its end
    const auto list = FirstFrameWarmUp::parse(lines);
    ASSERT_EQ(list.fonts.size(), 1u);
    EXPECT_EQ(list.fonts[0].family(), QStringLiteral("Quicksand"));
    // The icon at 18 x 18 and the shadow: nothing outside the icon set, nothing the design would
    // not ask for.
    ASSERT_EQ(list.pictures.size(), 2u);
    EXPECT_EQ(list.pictures[0].requestedSize, QSize(18, 18));
    EXPECT_EQ(list.pictures[1].id, QStringLiteral("shadow/34x34/17/14/01000000"));
    EXPECT_EQ(list.pictures[1].requestedSize, QSize(-1, -1));
    // The bounds themselves are taken: the smallest and the largest size and weight.
    EXPECT_EQ(sizesAndWeights(
                  FirstFrameWarmUp::parse("font 1 100 Quicksand\nfont 512 900 Quicksand\n").fonts),
              (std::vector<std::pair<int, int>>{{1, QFont::Thin}, {512, QFont::Black}}));

    // More lines than a list holds: the first ones.
    std::string many;
    for (int n = 1; n <= FirstFrameWarmUp::kMaxEntries + 10; ++n)
        many +=
            "picture " + std::to_string(n % 100) + " " + std::to_string(n) + " strip/0:ff000000\n";
    EXPECT_EQ(FirstFrameWarmUp::parse(many).pictures.size(),
              static_cast<std::size_t>(FirstFrameWarmUp::kMaxEntries));

    testing::TempDir temp;
    const fs::path file = temp / "first-frame-warm-up";
    writeAll(file, lines);
    {
        // The pictures draw as the provider draws them; those passed over are not drawn.
        FirstFrameWarmUp warmUp(file);
        warmUp.wait();
        EXPECT_TRUE(DesignImageProvider::isDrawn(
            QStringLiteral("symbol/ff000000/emblems/emblem-system-symbolic.svg"), QSize(18, 18)));
        EXPECT_FALSE(DesignImageProvider::isDrawn(
            QStringLiteral("symbol/ff000000/../../../../etc/passwd"), QSize(20, 20)));
        EXPECT_FALSE(DesignImageProvider::isDrawn(QStringLiteral("shadow/96x96/8/2000/ff000000"),
                                                  QSize(-1, -1)));
        ASSERT_EQ(warmUp.loadFonts().size(), 1u);
        Scene scene(kFonts);
        scene.showUntilFirstFrame(warmUp);
    }
    const std::string rewritten = readAll(file);
    EXPECT_EQ(FirstFrameWarmUp::format(FirstFrameWarmUp::parse(rewritten)), rewritten);
    EXPECT_EQ(FirstFrameWarmUp::parse(rewritten).fonts.size(), 2u) << rewritten;

    // A folder where the file should be: an empty list, and a launch that goes on.
    const fs::path folder = temp / "folder";
    fs::create_directories(folder);
    FirstFrameWarmUp warmUp(folder);
    EXPECT_TRUE(warmUp.loadFonts().empty());
    EXPECT_TRUE(warmUp.finish());
    warmUp.wait();
    EXPECT_TRUE(fs::is_directory(folder));
}

// What the design hands out bounds what a list may ask: the pictures of a real first frame have a
// cost, and pictures no view asks for (a blur, a corner or a size past any view's, a shadow wider
// than its corners and blur, as DesignImages never makes one) have none.
TEST(FirstFrameWarmUp, OnlyPicturesTheDesignHandsOutAreDrawnAhead) {
    const struct {
        const char* id;
        QSize requested;
        bool designed;
    } cases[] = {
        {"shadow/85x85/24/18/0f000000", {-1, -1}, true},
        {"shadow/34x34/17/14/01000000", {-1, -1}, true},
        {"shadow/129x129/24/40/14000000", {-1, -1}, true},
        {"symbol/ff17171a/actions/system-search-symbolic.svg", {34, 34}, true},
        {"zavi/3/6", {56, 56}, true},
        {"wheel/49/3.43/0.4/ff0000ff,ff00ff00", {104, 104}, true},
        {"glow/44/ff0000ff,ff00ff00", {-1, -1}, true},
        {"strip/0:ffff0000,1:ff0000ff", {-1, -1}, true},
        {"shadow/96x96/8/2000/ff000000", {-1, -1}, false},  // a blur past any view's
        {"shadow/96x96/8/65/ff000000", {-1, -1}, false},
        {"shadow/96x96/129/8/ff000000", {-1, -1}, false},  // a corner past any view's
        {"shadow/96x96/8/8/ff000000", {-1, -1}, false},    // wider than its corners and blur
        {"shadow/33x33/8/8/ff000000", {-1, -1}, true},
        {"shadow/34x33/8/8/ff000000", {-1, -1}, false},
        {"symbol/ff17171a/actions/system-search-symbolic.svg", {-1, -1}, false},  // icons ask
        {"symbol/ff17171a/actions/system-search-symbolic.svg", {1025, 34}, false},
        {"zavi/3/6", {4096, 4096}, false},
        {"wheel/300/3/0.4/ff0000ff", {-1, -1}, false},
        {"wheel/49/3.43/5/ff0000ff", {104, 104}, false},
        {"glow/257/ff0000ff", {-1, -1}, false},
        {"symbol/ff000000/../../../../etc/passwd", {20, 20}, false},  // not the provider's either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.requested.width()));
        const auto cost = DesignImageProvider::designedCost(QString::fromLatin1(c.id), c.requested);
        EXPECT_EQ(cost.has_value(), c.designed);
        EXPECT_GT(cost.value_or(1), 0);
    }
    // A blurred picture costs by its blur: pixels times taps, not pixels alone.
    EXPECT_GT(
        *DesignImageProvider::designedCost(QStringLiteral("shadow/63x63/16/15/ff000000"), {-1, -1}),
        20 * *DesignImageProvider::designedCost(QStringLiteral("shadow/63x63/30/1/ff000000"),
                                                {-1, -1}));
}

// Drawing ahead keeps within a budget, passing over a picture that no longer fits, and ends as
// soon as it is asked to: between pictures and within a blur.
TEST(FirstFrameWarmUp, DrawingAheadKeepsToItsBudgetAndStopsWhenAsked) {
    using Picture = FirstFrameWarmUp::Picture;
    const std::vector<Picture> pictures = {
        {QStringLiteral("shadow/61x61/10/20/10000001"), QSize(-1, -1)},
        {QStringLiteral("shadow/257x257/64/64/10000001"), QSize(-1, -1)},
        {QStringLiteral("shadow/21x21/5/5/10000001"), QSize(-1, -1)},
    };
    const auto cost = [](const Picture& picture) {
        return *DesignImageProvider::designedCost(picture.id, picture.requestedSize);
    };
    ASSERT_GT(cost(pictures[1]), cost(pictures[0]) + cost(pictures[2]));
    EXPECT_EQ(FirstFrameWarmUp::drawAhead(pictures, cost(pictures[0]) + cost(pictures[2]), {}), 2u);
    EXPECT_TRUE(DesignImageProvider::isDrawn(pictures[0].id, pictures[0].requestedSize));
    EXPECT_FALSE(DesignImageProvider::isDrawn(pictures[1].id, pictures[1].requestedSize));
    EXPECT_TRUE(DesignImageProvider::isDrawn(pictures[2].id, pictures[2].requestedSize));

    std::stop_source stopped;
    stopped.request_stop();
    const std::vector<Picture> more = {{QStringLiteral("shadow/61x61/10/20/10000002"), {-1, -1}}};
    EXPECT_EQ(FirstFrameWarmUp::drawAhead(more, 1'000'000'000, stopped.get_token()), 0u);
    // Inside a drawing: a blur asked to stop gives no picture, and none is kept.
    EXPECT_TRUE(
        design_drawing::softShadow(QSize(60, 40), 10, 12, Qt::black, stopped.get_token()).isNull());
    EXPECT_FALSE(design_drawing::softShadow(QSize(60, 40), 10, 12, Qt::black).isNull());
    DesignImageProvider::drawAhead(more[0].id, more[0].requestedSize, stopped.get_token());
    EXPECT_FALSE(DesignImageProvider::isDrawn(more[0].id, more[0].requestedSize));
    for (const auto& [id, size] : {std::pair{"zavi/3/6", QSize(96, 96)},
                                   std::pair{"glow/44/ff0000ff,ff00ff00", QSize(-1, -1)},
                                   std::pair{"wheel/49/3.43/0.4/ff0000ff", QSize(104, 104)}}) {
        DesignImageProvider::drawAhead(QString::fromLatin1(id), size, stopped.get_token());
        EXPECT_FALSE(DesignImageProvider::isDrawn(QString::fromLatin1(id), size)) << id;
    }
}

// A quit does not wait for the drawing ahead: it stops it, and what is not drawn by then is drawn
// when a view asks for it.
TEST(FirstFrameWarmUp, AQuitStopsTheDrawingAhead) {
    // Blurs no other test draws, 43 million of the 50 million a launch draws ahead at most:
    // drawn whole, they take far longer than a launch that quits at once.
    std::vector<QString> ids;
    std::string lines;
    for (int n = 0; n < 40; ++n) {
        ids.push_back(QStringLiteral("shadow/85x85/24/18/%1").arg(0x20000000 + n, 8, 16));
        lines += "picture -1 -1 " + ids.back().toStdString() + "\n";
    }
    ASSERT_EQ(FirstFrameWarmUp::parse(lines).pictures.size(), ids.size());
    testing::TempDir temp;
    const fs::path file = temp / "first-frame-warm-up";
    writeAll(file, lines);
    { FirstFrameWarmUp quitAtOnce(file); }
    EXPECT_FALSE(DesignImageProvider::isDrawn(ids.back(), QSize(-1, -1)));
}

// The list is read only from a folder and a file of this user's that no one else can change: a
// shared cache folder where another user made velnor/ and wrote a list, or another user's list in
// a folder of ours, is not read, and the launch goes on without it.
TEST(FirstFrameWarmUp, AListAnotherUserCouldHaveWrittenIsNotRead) {
    testing::TempDir temp;
    // Each list its own picture, so one list drawn does not pass for another.
    int lists = 0;
    const auto list = [&] {
        return "font 13 600 Quicksand\npicture 22 22 symbol/ff0000" + std::to_string(10 + lists++) +
               "/emblems/emblem-system-symbolic.svg\n";
    };
    const auto read = [](const fs::path& file) {
        FirstFrameWarmUp warmUp(file);
        warmUp.wait();
        return !warmUp.loadFonts().empty();
    };
    // The application's own folder that others may write to: closed, then read.
    const fs::path mine = temp / "mine/velnor/first-frame-warm-up";
    fs::create_directories(mine.parent_path());
    writeAll(mine, list());
    ::chmod(mine.parent_path().c_str(), 0777);
    EXPECT_TRUE(read(mine));

    // A folder above the list that anyone may write to.
    const fs::path open = temp / "open/velnor/first-frame-warm-up";
    fs::create_directories(open.parent_path());
    writeAll(open, list());
    ::chmod((temp / "open").c_str(), 0777);
    EXPECT_FALSE(read(open));

    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder or file to another user needs root";
    const uid_t other = 65534;
    const fs::path shared = temp / "shared";
    const fs::path planted = shared / "velnor/first-frame-warm-up";
    fs::create_directories(planted.parent_path());
    writeAll(planted, list());
    ::chmod(shared.c_str(), 01777);
    ::chmod(planted.parent_path().c_str(), 0777);
    ASSERT_EQ(::chown(planted.parent_path().c_str(), other, other), 0);
    ASSERT_EQ(::chown(planted.c_str(), other, other), 0);
    EXPECT_FALSE(read(planted));
    EXPECT_FALSE(DesignImageProvider::isDrawn(
        QStringLiteral("symbol/ff000012/emblems/emblem-system-symbolic.svg"), QSize(22, 22)));

    const fs::path theirs = temp / "theirs/velnor/first-frame-warm-up";
    fs::create_directories(theirs.parent_path());
    writeAll(theirs, list());
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    EXPECT_FALSE(read(theirs));
}

}  // namespace
}  // namespace velnor
