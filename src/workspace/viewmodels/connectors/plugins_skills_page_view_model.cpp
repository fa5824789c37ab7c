/*
 * Backs a page of two tabs: the tab picks the heading texts, and on the skills tab the query picks
 * the grid's rows. A pressed tab goes to the host's callback and is expected back through
 * setActiveTab; with no callback the page switches itself. Both setters return early on an
 * unchanged value, and otherwise store it and refill the grid before they emit, so a listener that
 * reads hasMatches on queryChanged finds the new rows.
 */
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"

#include "core/services/release/feature_state.h"
#include "core/services/skills/skill_library_page.h"

namespace velnor {

namespace {

// The length is passed along, so the view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PluginsSkillsPageViewModel::PluginsSkillsPageViewModel(std::function<void(ExtensionsTab)> selectTab,
                                                       QObject* parent)
    : QObject(parent), selectTab_(std::move(selectTab)), skills_(new SkillGridListModel(this)) {
    filter();
}

void PluginsSkillsPageViewModel::setActiveTab(ExtensionsTab tab) {
    if (tab == tab_)
        return;
    tab_ = tab;
    filter();
    emit tabChanged();
    emit queryChanged();  // the skills listed follow the tab
}

QString PluginsSkillsPageViewModel::activeTab() const {
    return q(rawValue(tab_));
}

QString PluginsSkillsPageViewModel::title() const {
    return q(SkillLibraryPage::title(tab_));
}

QString PluginsSkillsPageViewModel::subtitle() const {
    return q(SkillLibraryPage::subtitle(tab_));
}

QString PluginsSkillsPageViewModel::searchPrompt() const {
    return q(SkillLibraryPage::searchPrompt(tab_));
}

QString PluginsSkillsPageViewModel::searchUnavailableReason() const {
    return q(headline(AvailabilityReason::notLaunched));
}

void PluginsSkillsPageViewModel::setQuery(const QString& query) {
    const auto text = query.toStdString();
    if (text == query_)
        return;
    query_ = text;
    filter();
    emit queryChanged();
}

void PluginsSkillsPageViewModel::pressTab(const QString& tab) {
    // An unknown name changes nothing: neither the tab nor the typed search.
    const auto chosen = extensionsTabFromRaw(tab.toStdString());
    if (!chosen)
        return;
    if (selectTab_)
        selectTab_(*chosen);
    else
        setActiveTab(*chosen);
    // Runs on both paths; with the query already empty, setQuery returns before emitting.
    clearSearch();
}

void PluginsSkillsPageViewModel::filter() {
    // Only the skills tab lists skills; the plugins tab's text filters nothing.
    std::vector<SkillGridRow> rows;
    if (tab_ == ExtensionsTab::skills)
        for (const auto* entry : SkillLibraryPage::filtered(SkillLibraryProjection::entries(), query_))
            rows.push_back({QString::fromStdString(entry->id()),
                            QString::fromStdString(entry->displayName),
                            QString::fromStdString(entry->blurb),
                            q(SkillLibraryPage::symbol(*entry))});
    skills_->apply(std::move(rows));
}

}  // namespace velnor
