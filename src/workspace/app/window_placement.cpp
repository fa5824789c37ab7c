#include "workspace/app/window_placement.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/log.h"
#include "core/platform/storage/user_defaults.h"

namespace velnor::window_placement {

Frame initialFrame(const Frame& usable) {
    const double w = std::max(usable.width - margin, minimumWidth);
    const double h = std::max(usable.height - margin, minimumHeight);
    const double s = std::min({w / designWidth, h / designHeight, 1.0});
    const double width = designWidth * s;
    const double height = designHeight * s;
    return {usable.x + usable.width / 2 - width / 2, usable.y + usable.height / 2 - height / 2,
            width, height};
}

std::string screenKey(std::string_view screenName, int width, int height) {
    return std::string(screenName) + "@" + std::to_string(width) + "x" + std::to_string(height);
}

namespace {

std::optional<Frame> read(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    Frame frame;
    for (auto [key, field] :
         {std::pair{"x", &frame.x}, std::pair{"y", &frame.y}, std::pair{"width", &frame.width},
          std::pair{"height", &frame.height}}) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_number() || !std::isfinite(found->get<double>()))
            return std::nullopt;
        *field = found->get<double>();
    }
    return frame;
}

bool fits(const Frame& frame, const Frame& usable) {
    return frame.width >= minimumWidth && frame.height >= minimumHeight && frame.x >= usable.x &&
           frame.y >= usable.y && frame.x + frame.width <= usable.x + usable.width &&
           frame.y + frame.height <= usable.y + usable.height;
}

}  // namespace

Frame placement(const UserDefaults& defaults, const std::string& screen, const Frame& usable) {
    if (const auto stored = defaults.value(defaultsKey); stored && stored->is_object()) {
        const auto found = stored->find(screen);
        if (found != stored->end())
            if (const auto frame = read(*found); frame && fits(*frame, usable))
                return *frame;
    }
    return initialFrame(usable);
}

void remember(UserDefaults& defaults, const std::string& screen, const Frame& frame) {
    if (!(frame.width >= minimumWidth && frame.height >= minimumHeight) ||
        !std::isfinite(frame.x) || !std::isfinite(frame.y))
        return;
    Json stored = defaults.value(defaultsKey).value_or(Json::object());
    if (!stored.is_object())
        stored = Json::object();
    stored[screen] = {
        {"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}};
    try {
        defaults.setValue(defaultsKey, std::move(stored));
    } catch (const UserDefaultsError& e) {
        // Called as the window closes: an unsaved placement must not take the quit down.
        log::warning("app", "the window's placement was not saved: {} ({})", e.code(), e.detail());
    }
}

}  // namespace velnor::window_placement
