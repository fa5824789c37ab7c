// Reaction chips draw their emoji from the rounded face alone when no font of the machine has it:
// the picture and the layout must be those of the chip that lets Qt search every fallback font.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

const char32_t kParty = U'\U0001F389';
const char32_t kThumbs = U'\U0001F44D';

QString emoji(char32_t character) {
    return QString::fromUcs4(&character, 1);
}

// The chips as the conversation shows them under a message.
const QStringList& reactions() {
    static const QStringList texts = {emoji(kThumbs) + QStringLiteral(" Ada and Lin"),
                                      emoji(kParty) + QStringLiteral(" Nova"),
                                      QStringLiteral("Recap")};
    return texts;
}

QQuickItem* findText(QQuickItem* item) {
    if (QByteArray(item->metaObject()->className()).startsWith("QQuickText"))
        return item;
    for (auto* child : item->childItems())
        if (auto* found = findText(child))
            return found;
    return nullptr;
}

struct Drawn {
    QImage picture;
    std::vector<QSizeF> sizes;
    std::vector<bool> faceAlone;
};

// The chips in a row on the conversation's page, in one appearance, in a window of their own.
Drawn drawChips(const QString& mode) {
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(mode);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Velnor
        Rectangle {
            required property var texts
            width: 420; height: 48
            color: Theme.dark ? "#1f1f22" : "#f2f2f4"
            Row {
                x: 12; y: 10; spacing: 8
                Repeater { model: texts; delegate: Chip { required property string modelData; text: modelData } }
            }
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/ChipRow.qml")));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"texts", reactions()}}));
    auto* root = qobject_cast<QQuickItem*>(made.get());
    if (!root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    QQuickWindow window;
    window.resize(420, 48);
    root->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    Drawn drawn;
    const auto* row = root->childItems().first();
    for (auto* chip : row->childItems()) {
        if (!chip->property("text").isValid())
            continue;  // the repeater
        drawn.sizes.emplace_back(chip->implicitWidth(), chip->implicitHeight());
        const auto* label = findText(chip);
        drawn.faceAlone.push_back(label && label->property("font").value<QFont>().styleStrategy() &
                                               QFont::NoFontMerging);
    }
    drawn.picture = window.grabWindow();
    QDir().mkpath(QStringLiteral("renders"));
    drawn.picture.save(QStringLiteral("renders/reaction-chips-%1.png").arg(mode));
    return drawn;
}

TEST(ConversationRender, ReactionChipsLookAndLayOutTheSameWithoutTheFallbackSearch) {
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // Every character found somewhere: each chip lets Qt search as it always did.
        AppearanceFonts::setCoverageCheck([](char32_t) { return true; });
        const Drawn searched = drawChips(mode);
        AppearanceFonts::setCoverageCheck({});
        const Drawn chosen = drawChips(mode);
        ASSERT_FALSE(searched.picture.isNull());
        ASSERT_EQ(chosen.sizes.size(), reactions().size());
        EXPECT_EQ(searched.faceAlone, std::vector<bool>(3, false));
        // Here the machine's own fonts decide: the party popper's box without an emoji font,
        // the thumb from whichever font has it.
        EXPECT_EQ(chosen.faceAlone,
                  (std::vector<bool>{!AppearanceFonts::anyFontHas(kThumbs),
                                     !AppearanceFonts::anyFontHas(kParty), false}));
        EXPECT_EQ(chosen.sizes, searched.sizes) << mode.toStdString();
        EXPECT_TRUE(chosen.picture == searched.picture) << mode.toStdString();
    }
}

}  // namespace
}  // namespace velnor
