#pragma once

// The row builders every template script writes its rows with. They keep no state, read only the
// human cast, and store what they are given exactly: no trimming, defaulting or checking.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/templates/onboarding_template.h"

namespace velnor {

class Script {
  public:
    Script() = delete;

    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static OnboardingChatRow event(std::string id, std::int64_t day, std::string at,
                                   std::string text, std::vector<std::string> agents);
    // A person found in the cast speaks with the cast role and avatar whatever `role` says;
    // anyone else with `role` (or "Teammate") and the blue avatar.
    static OnboardingChatRow person(std::string id, std::string name, std::int64_t day,
                                    std::string at, std::string text,
                                    std::optional<std::string> role = std::nullopt,
                                    std::vector<OnboardingReaction> reactions = {});
    static OnboardingChatRow agent(std::string id, std::string name, std::int64_t day,
                                   std::string at, std::string text,
                                   std::optional<std::string> worked = std::nullopt,
                                   std::optional<std::string> caption = std::nullopt,
                                   std::vector<OnboardingReaction> reactions = {});
    static OnboardingChatRow packet(std::string id, std::string name, std::int64_t day,
                                    std::string at, std::optional<std::string> lead,
                                    std::vector<std::string> lines,
                                    std::optional<std::string> footnote = std::nullopt,
                                    std::optional<std::string> worked = std::nullopt,
                                    std::vector<OnboardingReaction> reactions = {});
    static OnboardingChatRow table(std::string id, std::string name, std::int64_t day,
                                   std::string at, std::string heading,
                                   std::vector<std::vector<std::string>> rows,
                                   std::optional<std::string> worked = std::nullopt,
                                   std::vector<OnboardingReaction> reactions = {});
    static OnboardingChatRow authorization(std::string id, std::int64_t day, std::string at,
                                           std::string provider, std::string agent,
                                           std::string resource, std::string explanation,
                                           bool granted);
    static OnboardingChatRow card(std::string id, std::int64_t day, std::string at,
                                  std::string kicker, std::string glyph, std::string title,
                                  std::optional<std::string> provenance, Pairs headers,
                                  std::string body, Pairs meta,
                                  std::optional<std::string> tag = std::nullopt,
                                  std::optional<std::string> stamp = std::nullopt);
    static OnboardingChatRow task(std::string id, std::int64_t day, std::string at,
                                  std::string title, std::optional<std::string> state = {});
    static OnboardingReaction react(std::string emoji, std::string names);

    static constexpr std::string_view fallbackRole = "Teammate";
};

}  // namespace velnor
