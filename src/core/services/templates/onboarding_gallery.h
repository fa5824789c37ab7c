#pragma once

// The template gallery's own state and arithmetic, without any window: which room is selected,
// which rooms are immersed and which channel each room shows; where every card, the intro panel
// and the start pill lie for a given window size; and what a drag over the gallery does.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/services/templates/onboarding_template.h"

namespace velnor {

struct OnboardingGalleryMetrics {
    static constexpr double introLeading = 54;
    static constexpr double introWidth = 300;
    static constexpr double introToCardGap = 66;
    static constexpr double immersedMargin = 65;
    static constexpr double roomGap = 24;
    static constexpr double sliverWidth = 50;
    static constexpr double tabRowHeight = 64;
    static constexpr double cardBottomInset = 14;
    static constexpr double cardTop = tabRowHeight + 16;
    static constexpr double startPillHeight = 42;
    static constexpr double sidebarWidth = 272;
    // The drag gesture's least travel, and how far it must go sideways to change anything.
    static constexpr double dragMinimum = 24;
    static constexpr double dragThreshold = 40;
    // Skip beside the centred pills only when more than this is left on each side of them.
    static constexpr double skipClearance = 84;
};

struct OnboardingCardFrame {
    double x = 0;
    double width = 0;
    double opacity = 0;
    bool operator==(const OnboardingCardFrame&) const = default;
};

struct OnboardingGalleryLayout {
    double cardTop = 0;
    double cardHeight = 0;
    std::vector<OnboardingCardFrame> cards;  // one per template, in list order
    double introX = 0;
    double introOpacity = 0;
    double startPillY = 0;
    bool operator==(const OnboardingGalleryLayout&) const = default;
};

// Where everything of the gallery lies in a `width` x `height` area with `count` rooms, room
// `selected` in front (immersed or not). One pure function of its arguments.
OnboardingGalleryLayout onboardingGalleryLayout(double width, double height, std::size_t count,
                                                std::size_t selected, bool immersed);

// Whether the tab strip holds Skip: a `width` wide strip whose centred pills measure
// `pillsWidth` leaves more than skipClearance free on each side.
bool onboardingShowsSkip(double width, double pillsWidth);

// What the end of a drag over the gallery asks for (dx, dy: the whole translation).
enum class OnboardingDragOutcome { none, immerse, leave };
OnboardingDragOutcome onboardingDragOutcome(double dx, double dy);

// A node a pick shows the conversation of: a channel or a surface. A group is a heading; a pick
// of one changes nothing, whatever rows it carries.
bool isPickableOnboardingNode(const OnboardingChannel& node);

// The selection of the gallery while it is on screen. Per-template state survives switching.
class OnboardingGalleryState {
  public:
    std::size_t selectedIndex() const { return selectedIndex_; }
    // The template at the selected index, else the first; none for an empty list.
    const OnboardingTemplate* selectedTemplate(const std::vector<OnboardingTemplate>& list) const;
    bool isImmersed(const OnboardingTemplate& templ) const;
    bool isImmersed(const std::vector<OnboardingTemplate>& list) const;
    // The node a room shows: the one last picked there, else the template's default.
    const OnboardingChannel* shownChannel(const OnboardingTemplate& templ) const;

    // Each returns whether anything changed.
    bool select(std::size_t index, std::size_t count);
    bool pick(const OnboardingTemplate& templ, const OnboardingChannel& node);
    bool endDrag(const std::vector<OnboardingTemplate>& list, double dx, double dy);

  private:
    std::size_t selectedIndex_ = 0;
    std::set<std::string> immersedRooms_;
    std::map<std::string, std::string> selectedChannels_;
};

}  // namespace velnor
