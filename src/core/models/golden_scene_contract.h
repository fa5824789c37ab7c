#pragma once

#include <array>
#include <chrono>
#include <string_view>

#include "core/foundation/timestamp.h"
#include "core/models/workspace_tab.h"
#include "core/platform/crypto/uuid.h"

namespace velnor {

// The facts of the reference scene: the image it is compared with, its sizes and fixed date, the
// channel and tab it shows, and the counts and channel order the fixture seed must give it.
struct GoldenSceneContract {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    // The reference image, relative to the root of the source tree; not a resource of the
    // application. No digest is kept: this tree holds no copy of the image to take one from.
    static constexpr std::string_view sourceRelativePath =
        "planning/velnor-master-build/references/00-product-delivery-pod-master.png";
    static constexpr Size sourcePixelSize{1537, 1023};
    // The size in points the scene is laid out in: the main window's default size.
    static constexpr Size authoredSceneSize{1518, 1036};
    // 2026-07-16 12:00:00 UTC.
    static constexpr Timestamp fixtureReferenceDate{std::chrono::seconds(1'784'203'200)};
    // The seeded "Product Delivery Pod".
    static const Uuid& selectedChannelID();
    static constexpr std::string_view selectedChannelName = "Product Delivery Pod";
    static constexpr WorkspaceTab selectedTab = WorkspaceTab::channel;
    static constexpr int memberCount = 18;
    static constexpr int messageCount = 7;
    static constexpr std::string_view driveDisplayPath = "Google Drive / Product";
    // The fixture channels in sidebar order: the order the seed defines them in.
    static constexpr std::array<std::string_view, 8> channelOrder{
        "New channel",           "Issue tracking",       "Vantrel PR delivery",   "Brisol",
        "Todo List Application", "Product Delivery Pod", "Change agents avatars", "Teku",
    };
};

}  // namespace velnor
