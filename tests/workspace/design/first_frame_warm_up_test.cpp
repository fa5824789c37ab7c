#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <memory>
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
        "font 12 400 \n"
        "fonts 12 400 Quicksand\n"
        "picture 18 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 5000 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture -2 18 symbol/ff000000/emblems/emblem-system-symbolic.svg\n"
        "picture 18 18\n"
        "picture 20 20 symbol/ff000000/../../../../etc/passwd\n"
        "\x01\xff\xfe garbage\n"
        "picture -1 -1 shadow/34x34/17/14/01000000";  // the last line without its end
    const auto list = FirstFrameWarmUp::parse(lines);
    ASSERT_EQ(list.fonts.size(), 1u);
    EXPECT_EQ(list.fonts[0].family(), QStringLiteral("Quicksand"));
    ASSERT_EQ(list.pictures.size(), 3u);
    EXPECT_EQ(list.pictures[1].id, QStringLiteral("symbol/ff000000/../../../../etc/passwd"));
    EXPECT_EQ(list.pictures[2].requestedSize, QSize(-1, -1));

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
        // The pictures draw as the provider draws them: a path out of the icon set is none.
        FirstFrameWarmUp warmUp(file);
        warmUp.wait();
        EXPECT_TRUE(DesignImageProvider::isDrawn(
            QStringLiteral("symbol/ff000000/emblems/emblem-system-symbolic.svg"), QSize(18, 18)));
        EXPECT_FALSE(DesignImageProvider::isDrawn(
            QStringLiteral("symbol/ff000000/../../../../etc/passwd"), QSize(20, 20)));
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

}  // namespace
}  // namespace velnor
