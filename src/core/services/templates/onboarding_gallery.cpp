/*
 * Computes card, intro panel and start pill positions, classifies a finished drag, and keeps the
 * gallery's selection state. The free functions depend only on their arguments, while the state
 * changes through select, pick and endDrag. That state holds an index and ids rather than
 * pointers, so queries take the template or list again and resolve against it.
 */
#include "core/services/templates/onboarding_gallery.h"

#include <cmath>

namespace velnor {

using M = OnboardingGalleryMetrics;

OnboardingGalleryLayout onboardingGalleryLayout(double width, double height, std::size_t count,
                                                std::size_t selected, bool immersed) {
    OnboardingGalleryLayout layout;
    layout.cardTop = M::cardTop;
    layout.cardHeight = height - M::cardTop - M::cardBottomInset;
    const double selectedOrigin =
        immersed ? M::immersedMargin : M::introLeading + M::introWidth + M::introToCardGap;
    const double otherWidth = width - 2 * M::immersedMargin;
    // Not immersed at width 1200, the card starts at 54 + 300 + 66 = 420 and is 1200 - 420 - 50 -
    // 24 = 706 wide. It ends at 1126, so the next card starts at 1150 and shows a 50 point sliver.
    const double selectedWidth =
        immersed ? otherWidth
                 : width - (M::introLeading + M::introWidth + M::introToCardGap) - M::sliverWidth -
                       M::roomGap;
    const double step = otherWidth + M::roomGap;
    layout.cards.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        OnboardingCardFrame card;
        if (i == selected) {
            card.x = selectedOrigin;
            card.width = selectedWidth;
        } else if (i > selected) {
            card.x = selectedOrigin + selectedWidth + M::roomGap +
                     step * static_cast<double>(i - selected - 1);
            card.width = otherWidth;
        } else {
            // The previous card always ends 26 points into the window.
            card.x = M::sliverWidth - M::roomGap - otherWidth -
                     step * static_cast<double>(selected - i - 1);
            card.width = otherWidth;
        }
        // The indices are unsigned, so the smaller is always subtracted from the larger; a plain i
        // - selected would wrap for earlier cards.
        const std::size_t distance = i > selected ? i - selected : selected - i;
        // Cards beyond the direct neighbours are hidden but keep their frames, so cards[i] still
        // belongs to template i.
        card.opacity = distance > 1 ? 0 : 1;
        layout.cards.push_back(card);
    }
    // Immersed, the panel moves left exactly as far as the selected card does.
    layout.introX = immersed ? M::introLeading + M::immersedMargin -
                                   (M::introLeading + M::introWidth + M::introToCardGap)
                             : M::introLeading;
    // Immersed, introX is 54 + 65 - 420 = -301, which puts the right edge of the 300 wide panel at
    // -1, just outside the window.
    layout.introOpacity = immersed ? 0 : 1;
    layout.startPillY = height - M::cardBottomInset - 44;
    return layout;
}

OnboardingDragOutcome onboardingDragOutcome(double dx, double dy) {
    // Ties count as vertical, so (-50, 50) does nothing. (-30, 0) passes the minimum of 24 but not
    // the threshold of 40, and (-50, 10) immerses.
    if (std::hypot(dx, dy) < M::dragMinimum || std::abs(dx) <= std::abs(dy))
        return OnboardingDragOutcome::none;
    if (dx < -M::dragThreshold)
        return OnboardingDragOutcome::immerse;
    if (dx > M::dragThreshold)
        return OnboardingDragOutcome::leave;
    return OnboardingDragOutcome::none;
}

bool onboardingShowsSkip(double width, double pillsWidth) {
    return width * 0.5 - pillsWidth * 0.5 > M::skipClearance;
}

bool isPickableOnboardingNode(const OnboardingChannel& node) {
    return node.isSelectable();
}

const OnboardingTemplate* OnboardingGalleryState::selectedTemplate(
    const std::vector<OnboardingTemplate>& list) const {
    if (list.empty())
        return nullptr;
    // The list comes from the caller, so the stored index may lie past its end. The pointer refers
    // into that list and is valid only while the vector stays unchanged.
    return selectedIndex_ < list.size() ? &list[selectedIndex_] : &list.front();
}

bool OnboardingGalleryState::isImmersed(const OnboardingTemplate& templ) const {
    return immersedRooms_.contains(templ.id);
}

bool OnboardingGalleryState::isImmersed(const std::vector<OnboardingTemplate>& list) const {
    const auto* selected = selectedTemplate(list);
    return selected && isImmersed(*selected);
}

const OnboardingChannel* OnboardingGalleryState::shownChannel(
    const OnboardingTemplate& templ) const {
    const auto it = selectedChannels_.find(templ.id);
    // Null when the stored or default id names no node in this template's tree.
    return templ.channel(it == selectedChannels_.end() ? templ.defaultChannelID : it->second);
}

bool OnboardingGalleryState::select(std::size_t index, std::size_t count) {
    if (index >= count || index == selectedIndex_)
        return false;
    selectedIndex_ = index;
    return true;
}

bool OnboardingGalleryState::pick(const OnboardingTemplate& templ, const OnboardingChannel& node) {
    if (!isPickableOnboardingNode(node))
        return false;
    bool changed = false;
    // The first pick creates an empty entry, so picking the default for the first time also
    // reports a change.
    auto& picked = selectedChannels_[templ.id];
    if (picked != node.id) {
        picked = node.id;
        changed = true;
    }
    // Reading another channel widens the room; the default again leaves it as it is.
    if (node.id != templ.defaultChannelID)
        changed = immersedRooms_.insert(templ.id).second || changed;
    return changed;
}

bool OnboardingGalleryState::endDrag(const std::vector<OnboardingTemplate>& list, double dx,
                                     double dy) {
    const auto* selected = selectedTemplate(list);
    if (!selected)
        return false;
    switch (onboardingDragOutcome(dx, dy)) {
        case OnboardingDragOutcome::immerse:
            // Immersing an immersed room, or leaving one that is not, reports no change.
            return immersedRooms_.insert(selected->id).second;
        case OnboardingDragOutcome::leave:
            return immersedRooms_.erase(selected->id) > 0;
        case OnboardingDragOutcome::none:
            return false;
    }
    return false;
}

}  // namespace velnor
