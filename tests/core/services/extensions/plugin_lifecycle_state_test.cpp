/*
 * Checks what a plugin lifecycle state reports about itself and what it may count toward. A table
 * pairs states with the kind, spoken description, terminal flag and pending flag they must give,
 * and one loop runs each row through the same checks. The loop also asks the authority rule what
 * the state contributes. Equality, name parsing and the sizes of the record kind lists are checked
 * after the loop, outside the table.
 */
#include <gtest/gtest.h>

#include "core/services/extensions/plugin_lifecycle_state.h"

namespace velnor {
namespace {

using P = PluginLifecycleState;

TEST(PluginLifecycleState, WordsSentencesAndFlags) {
    // Dereferences the parse result without a check, so pass only literals that are valid
    // versions.
    const auto v = [](const char* text) { return *SemanticVersion::parse(text); };
    struct Case {
        P state;
        PluginLifecycleKind kind;
        std::string description;
        bool terminal;
        bool pending;
    };
    // The last two flags in a row are terminal and then pending, both plain bools, so swapping
    // them still compiles. Installing is the one pending row; the quarantined and revoked rows are
    // the terminal ones.
    const std::vector<Case> cases = {
        {P::Plain::enabled, PluginLifecycleKind::enabled,
         "Enabled. Installed and switched on for this workspace.", false, false},
        {P::Plain::installing, PluginLifecycleKind::installing,
         "Installing. A request was sent and no result has come back yet. Nothing has been "
         "applied.",
         false, true},
        {P::Plain::awaitingReview, PluginLifecycleKind::awaitingReview,
         "Awaiting review. Installed and waiting on review. It has not been reviewed yet.", false,
         false},
        {P::UpdateAvailable{v("1.2.0"), v("1.3.0")}, PluginLifecycleKind::updateAvailable,
         "Update available. This workspace has 1.2.0 pinned. The catalog also publishes 1.3.0.",
         false, false},
        {P::Incompatible{PluginIncompatibilityReason::packageKindNotAdmitted},
         PluginLifecycleKind::incompatible,
         "Incompatible. This package kind is not one this version of Velnor admits.", false, false},
        {P::Failed{{"x", "ABC", true}}, PluginLifecycleKind::failed,
         "Failed. Velnor couldn't finish that. You can try again. Reference ABC.", false, false},
        {P::Failed{{"x", "", false}}, PluginLifecycleKind::failed,
         "Failed. Velnor couldn't finish that. Reference .", false, false},
        {P::Quarantined{PluginTerminalCause::operatorAction}, PluginLifecycleKind::quarantined,
         "Quarantined. An operator stopped this installation. Only a reviewer can change this.",
         true, false},
        {P::Revoked{PluginTerminalCause::supplyChainWithdrawal}, PluginLifecycleKind::revoked,
         "Revoked. This exact version was withdrawn from the catalog. This is final; nobody in "
         "this workspace can change it.",
         true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.kind(), c.kind);
        EXPECT_EQ(c.state.accessibleDescription(), c.description);
        EXPECT_EQ(c.state.isServerTerminal(), c.terminal) << c.description;
        EXPECT_EQ(c.state.isPendingOverlay(), c.pending) << c.description;
        // No state in the table adds to a grant or to readiness, not even enabled: the
        // contribution must be 0 for both authorities.
        for (const auto authority :
             {PluginLifecycleAuthority::grant, PluginLifecycleAuthority::readiness})
            EXPECT_EQ(PluginLifecycleAuthorityRule::contribution(c.state, authority), 0);
    }
    // Equality covers the first field too: the two failures share the reference "r" and the retry
    // flag, and differ just in "a" against "b".
    EXPECT_NE(P(P::Failed{{"a", "r", true}}), P(P::Failed{{"b", "r", true}}));
    EXPECT_EQ(enumFromName<PluginLifecycleKind>("installed_disabled"),
              PluginLifecycleKind::installedDisabled);
    // Names match by exact case, so a capital first letter gives no value rather than the nearest
    // kind.
    EXPECT_EQ(enumFromName<PluginLifecycleKind>("Installed_disabled"), std::nullopt);
    EXPECT_EQ(PluginLifecycleAuthorityRule::zeroAuthorityRecordKinds().size(), 11u);
    EXPECT_EQ(PluginLifecycleAuthorityRule::authorityContributingRecordKinds().size(), 2u);
}

}  // namespace
}  // namespace velnor
