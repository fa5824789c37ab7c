/*
 * Checks that switching the approval mode by name changes the symbol, the title and the
 * confirmation rule together, and signals once.
 */
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace velnor {
namespace {

TEST(ToolApprovalModeController, StartsAskingAndNotifiesOnlyRealChanges) {
    ToolApprovalModeController controller;
    // Attached before the first setter, so its running count covers every call below.
    QSignalSpy changed(&controller, &ToolApprovalModeController::modeChanged);
    EXPECT_EQ(controller.modeName(), "askForApproval");
    EXPECT_EQ(controller.symbol(), "hand.raised");
    EXPECT_TRUE(controller.requiresConfirmation("create_schedule"));

    // Neither the current mode nor a name differing only in letter case signals, so names match
    // case-sensitively.
    controller.setModeName("askForApproval");
    controller.setModeName("FullAccess");  // not a mode: ignored
    EXPECT_EQ(changed.count(), 0);

    controller.setModeName("fullAccess");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller.compactTitle(), "Full access");
    EXPECT_EQ(controller.symbol(), "exclamationmark.shield");
    EXPECT_FALSE(controller.requiresConfirmation("create_schedule"));
    EXPECT_TRUE(controller.requiresConfirmation("send_message"));  // outbound sends always ask
    EXPECT_EQ(controller.modes(), (QStringList{"askForApproval", "approveForMe", "fullAccess"}));
    // An empty JSON object counts as no arguments, and the message says so in words.
    EXPECT_TRUE(controller.confirmationMessage("send_message", "{}").contains("(no arguments)"));
}

}  // namespace
}  // namespace velnor
