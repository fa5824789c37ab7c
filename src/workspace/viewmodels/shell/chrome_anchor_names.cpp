/*
 * Turns a focus anchor into the string a view carries, and such a string back into an anchor. Both
 * directions spell the same literals and prefixes, so a change to one must be made in the other or
 * names stop resolving.
 */
#include "workspace/viewmodels/shell/chrome_anchor_names.h"

#include <string>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

using Anchor = WorkspaceNavigationFocusAnchor;

// The kind decides which payload is read: a rail, filter or channel anchor must have that field
// set, because it is dereferenced without a check.
QString chromeAnchorName(const Anchor& anchor) {
    switch (anchor.kind) {
        case Anchor::Kind::sidebarToggle:
            return QStringLiteral("toggle");
        case Anchor::Kind::railDestination:
            return QStringLiteral("rail-") + toQString(rawValue(*anchor.rail));
        case Anchor::Kind::newChannel:
            return QStringLiteral("newChannel");
        case Anchor::Kind::sidebarSearch:
            return QStringLiteral("search");
        case Anchor::Kind::sidebarFilter:
            return QStringLiteral("filter-") + toQString(enumName(*anchor.filter));
        case Anchor::Kind::channelRow:
            return QStringLiteral("row-") + toQString(anchor.channel->uuidString());
    }
    return {};
}

std::optional<Anchor> chromeAnchorNamed(const QString& name) {
    // Yields what follows the prefix, or nothing when the name doesn't start with it; "row-" alone
    // yields an empty string, which still goes to the parser.
    const auto after = [&](QLatin1String prefix) {
        return name.startsWith(prefix) ? std::optional(name.mid(prefix.size()).toStdString())
                                       : std::nullopt;
    };
    if (name == QLatin1String("toggle"))
        return Anchor::sidebarToggle();
    if (name == QLatin1String("newChannel"))
        return Anchor::newChannel();
    if (name == QLatin1String("search"))
        return Anchor::sidebarSearch();
    // A known prefix with an unknown remainder falls through the later tests, whose prefixes
    // differ, and ends as no anchor.
    if (const auto raw = after(QLatin1String("rail-")))
        if (const auto destination = workspaceRailDestinationFromRaw(*raw))
            return Anchor::railDestination(*destination);
    if (const auto raw = after(QLatin1String("filter-")))
        if (const auto filter = enumFromName<SidebarFilter>(*raw))
            return Anchor::sidebarFilter(*filter);
    if (const auto raw = after(QLatin1String("row-")))
        if (const auto id = Uuid::parse(*raw))
            return Anchor::channelRow(*id);
    return std::nullopt;
}

}  // namespace velnor
