#pragma once

// A view file in a real, active window with the design theme attached, to be clicked, typed into
// and searched as a person meets it: what a popup or a delegate made is found by its name among
// the window's items.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "tests/workspace/item_tree.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor::testing_render {

struct ShownView {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem* root = nullptr;

    // `file` is the view's path under the module, e.g. "qml/people/PeopleAccessView.qml".
    ShownView(const char* file, const QVariantMap& properties, QSize size = {1200, 900}) {
        DesignTheme::attach(engine, appearance);
        window.resize(size);
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + QString::fromLatin1(file)));
        show(component, properties, file);
    }
    // A scene written in the test, placed at `url` in the module so that its relative imports
    // resolve from there.
    ShownView(const QByteArray& qml, const QUrl& url, QSize size) {
        DesignTheme::attach(engine, appearance);
        window.resize(size);
        QQmlComponent component(&engine);
        component.setData(qml, url);
        show(component, {}, url.toString().toStdString());
    }
    // The first shown item of that name, or every one of them.
    QQuickItem* find(std::string_view name) const {
        return itemNamed(window.contentItem(),
                         QString::fromUtf8(name.data(), qsizetype(name.size())), true);
    }
    std::vector<QQuickItem*> findAll(std::string_view name) const {
        const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
        std::vector<QQuickItem*> out;
        for (QQuickItem* item : itemTree(window.contentItem()))
            if (item->objectName() == wanted && item->isVisible())
                out.push_back(item);
        return out;
    }
    void click(QQuickItem* item) {
        QTest::mouseClick(
            &window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void type(std::string_view text) {
        for (const char c : text)
            QTest::keyClick(&window, c);
    }

  private:
    void show(QQmlComponent& component, const QVariantMap& properties, const std::string& what) {
        if (component.isError()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        object.reset(component.createWithInitialProperties(properties));
        root = qobject_cast<QQuickItem*>(object.get());
        if (!root) {
            ADD_FAILURE() << what << " is no item";
            return;
        }
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

}  // namespace velnor::testing_render
