#pragma once

// The plugins and skills page: two tabs the host switches (the page asks, and is told the new
// tab), the built-in skills in a grid under a text filter, and on the plugins tab a note that no
// plugin catalogue is connected. Until one exists the plugins tab's search field is shown
// unavailable rather than taking text that filters nothing.

#include <functional>
#include <string>

#include "core/navigation/secondary_navigation_identifiers.h"

// Qt after the core: Qt defines `signals` as a macro.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "workspace/viewmodels/connectors/connectors_list_models.h"

namespace velnor {

class PluginsSkillsPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root provides the plugins and skills page.")

    Q_PROPERTY(Tab tab READ tab NOTIFY tabChanged)
    // The tab's raw name, "plugins" or "skills", as pressTab takes it.
    Q_PROPERTY(QString activeTab READ activeTab NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY tabChanged)
    Q_PROPERTY(QString searchPrompt READ searchPrompt NOTIFY tabChanged)
    Q_PROPERTY(bool searchAvailable READ searchAvailable NOTIFY tabChanged)
    Q_PROPERTY(QString searchUnavailableReason READ searchUnavailableReason CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY queryChanged)
    Q_PROPERTY(bool hasMatches READ hasMatches NOTIFY queryChanged)
    Q_PROPERTY(SkillGridListModel* skills READ skills CONSTANT)

  public:
    enum class Tab {
        Plugins = int(ExtensionsTab::plugins),
        Skills = int(ExtensionsTab::skills),
    };
    Q_ENUM(Tab)

    // Asks the host to show a tab; the host answers through setActiveTab.
    explicit PluginsSkillsPageViewModel(std::function<void(ExtensionsTab)> selectTab,
                                        QObject* parent = nullptr);

    void setActiveTab(ExtensionsTab tab);

    Tab tab() const { return Tab(tab_); }
    QString activeTab() const;
    QString title() const;
    QString subtitle() const;
    QString searchPrompt() const;
    bool searchAvailable() const { return tab_ == ExtensionsTab::skills; }
    QString searchUnavailableReason() const;
    QString query() const { return QString::fromStdString(query_); }
    void setQuery(const QString& query);
    bool showsClearButton() const { return !query_.empty(); }
    bool hasMatches() const { return skills_->rowCount() > 0; }
    SkillGridListModel* skills() const { return skills_; }

    // "plugins" or "skills"; pressing the active tab asks again and still empties the search.
    Q_INVOKABLE void pressTab(const QString& tab);
    Q_INVOKABLE void clearSearch() { setQuery({}); }

  signals:
    void tabChanged();
    void queryChanged();

  private:
    void filter();

    std::function<void(ExtensionsTab)> selectTab_;
    ExtensionsTab tab_ = ExtensionsTab::skills;
    std::string query_;
    SkillGridListModel* skills_;
};

}  // namespace velnor
