/*
 * Checks the texts and decisions behind the settings window: which section opens, which pane and
 * header a key leads to, how closed features, the profile form and the Drive row are worded, and
 * when sign-out is held back. The tests call these functions with plain values and compare the
 * results with literal strings, so a change of wording has to be made here too. The storage test
 * uses a keychain whose reads throw, to reach the failure texts.
 */
#include <gtest/gtest.h>

#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/settings/account_profile_form.h"
#include "core/stores/settings/session_storage.h"
#include "core/stores/settings/settings_notices.h"
#include "core/stores/settings/settings_sections.h"
#include "core/stores/workspace/capability_gate.h"

namespace velnor {
namespace {

using settings::Pane;

// The argument after the flag is returned unchecked, even when it is empty or names no section;
// paneFor() is what later turns an unknown key into a pane. A flag with nothing after it gives the
// default, and the flag's spelling is compared with its case.
TEST(SettingsSections, StartSectionIsTheArgumentAfterTheFirstFlag) {
    const struct {
        std::vector<std::string> arguments;
        std::string section;
    } cases[] = {
        {{"velnor"}, "Account"},
        {{"velnor", "--settings-section", "Memory"}, "Memory"},
        {{"velnor", "--settings-section"}, "Account"},
        {{"velnor", "--settings-section", "Devices", "--settings-section", "Usage"}, "Devices"},
        {{"velnor", "--Settings-Section", "Usage"}, "Account"},
        {{"velnor", "--settings-section", "no such key"}, "no such key"},
        {{"velnor", "--settings-section", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::startSection(c.arguments), c.section) << c.arguments.size();
}

TEST(SettingsSections, EveryKeyHasAHeaderAndAPaneAndOthersFallBackToPersonalization) {
    // Key and title are separate texts: "Archived Channels" is the key while its header reads
    // "Archived channels", and that title used as a key falls back. "Billing" and "Subscriptions"
    // are two keys that share one pane but keep their own titles.
    const struct {
        std::string_view key;
        std::string_view title;
        Pane pane;
    } cases[] = {
        {"Account", "Account", Pane::account},
        {"Language & translation", "Language & translation", Pane::language},
        {"Security", "Security", Pane::security},
        {"Devices", "Devices", Pane::devices},
        {"Invites", "Invites", Pane::invites},
        {"Tokens", "Tokens", Pane::tokens},
        {"Vault", "Vault", Pane::vault},
        {"Connectors", "Connectors", Pane::connectors},
        {"General", "Workspace general", Pane::general},
        {"Memory", "Workspace memory", Pane::memory},
        {"Usage", "Usage", Pane::usage},
        {"Billing", "Billing", Pane::subscriptions},
        {"Subscriptions", "Subscriptions", Pane::subscriptions},
        {"Members", "Members", Pane::members},
        {"Channels", "Channels", Pane::channels},
        {"Archived Channels", "Archived channels", Pane::archivedChannels},
        {"Advanced", "Advanced", Pane::advanced},
        {"Local coding", "Local coding", Pane::localCoding},
        {"Coding tasks", "Coding tasks", Pane::codingTasks},
        // Exact comparison: case, blanks and near misses all fall back.
        {"Personalization", "Help Velnor know you better", Pane::personalization},
        {"account", "Help Velnor know you better", Pane::personalization},
        {"", "Help Velnor know you better", Pane::personalization},
        {"Archived channels", "Help Velnor know you better", Pane::personalization},
        {" Account", "Help Velnor know you better", Pane::personalization},
    };
    for (const auto& c : cases) {
        // Header and pane are asked for separately, so both are checked per key; a key known to
        // only one of the two would show one pane under another's title.
        EXPECT_EQ(settings::paneHeader(c.key).title, c.title) << c.key;
        EXPECT_EQ(settings::paneFor(c.key), c.pane) << c.key;
    }
    EXPECT_EQ(settings::paneHeader("Billing").subtitle,
              "Manage this workspace\u2019s subscription, credits, capacity, and payment details.");
    EXPECT_EQ(settings::paneHeader("Advanced").subtitle,
              "Careful \u2014 these affect the whole workspace.");
    // An unknown key gets the whole personalization header, subtitle included, and not an empty
    // one.
    EXPECT_EQ(settings::paneHeader("nope").subtitle,
              "Set how the AI greets you and follows your cues.");
    // No pane names the other platform's computer.
    EXPECT_EQ(settings::paneHeader("Local coding").subtitle.find("Mac"), std::string_view::npos);
}

TEST(SettingsSections, NavigationRowsAreSectionKeysWithIcons) {
    const auto& groups = settings::navigationGroups();
    // The next lines index both groups, so the test must stop here if one is missing.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].header, "ACCOUNT");
    EXPECT_EQ(groups[1].header, "WORKSPACE");
    // 8 and 7 rows make 15, which are the 20 keys of the table above less the five that have no
    // row.
    EXPECT_EQ(groups[0].rows.size(), 8u);
    EXPECT_EQ(groups[1].rows.size(), 7u);
    for (const auto& group : groups) {
        for (const auto& row : group.rows) {
            // A row's title doubles as its key. A mistyped title would quietly open
            // personalization, so that pane is allowed for its own row only.
            if (row.title != "Personalization") {
                EXPECT_NE(settings::paneFor(row.title), Pane::personalization) << row.title;
            }
        }
    }
    // The sections without a row are reached by key only.
    for (const auto* hidden :
         {"Invites", "Memory", "Subscriptions", "Local coding", "Coding tasks"}) {
        for (const auto& group : groups) {
            for (const auto& row : group.rows) {
                EXPECT_NE(row.title, hidden);
            }
        }
    }
}

TEST(CapabilityGate, OffersDimsOrRefusesByAvailability) {
    // An available feature yields the default gate, so the defaults of CapabilityGate are
    // themselves part of what is tested: changing one changes how open features appear.
    EXPECT_EQ(CapabilityGate::of("Memory", FeatureAvailability::available()), CapabilityGate{});

    const auto unavailable = CapabilityGate::of(
        "Memory", FeatureAvailability::unavailable(AvailabilityReason::disabledByOperator));
    EXPECT_FALSE(unavailable.enabled);
    EXPECT_EQ(unavailable.opacity, 0.45);
    EXPECT_EQ(unavailable.label, "Memory");
    EXPECT_EQ(unavailable.headline, "Turned off for this workspace");
    EXPECT_EQ(unavailable.detail, "A workspace owner can turn this back on.");
    // The line between the two closed states: an operator's switch-off is not announced as a
    // button, while a denial below is, although both are disabled and dimmed alike.
    EXPECT_FALSE(unavailable.announcedAsButton);

    const struct {
        DenialReason::Code code;
        std::string_view headline;
        std::string_view detail;
    } denials[] = {
        {DenialReason::Code::requiresReauthentication, "Sign in again to continue",
         "Your session needs to be re-verified."},
        {DenialReason::Code::membershipRevoked, "Your access was removed",
         "Ask a workspace owner to restore your access."},
        {DenialReason::Code::missingCapability, "You don't have permission for this",
         "Ask a workspace owner or admin."},
    };
    for (const auto& d : denials) {
        // The same capability name goes along with each denial and turns up in none of the
        // expected texts, so the wording depends on the code alone.
        const auto gate = CapabilityGate::of(
            "Memory", FeatureAvailability::denied({d.code, std::string("billing.admin")}));
        EXPECT_FALSE(gate.enabled);
        EXPECT_EQ(gate.opacity, 0.45);
        EXPECT_EQ(gate.label, "Memory");
        EXPECT_EQ(gate.headline, d.headline);
        EXPECT_EQ(gate.detail, d.detail);
        EXPECT_TRUE(gate.announcedAsButton);
    }
}

TEST(AccountProfileForm, CaptionsErrorsAndSaveFollowTheFirstBrokenRule) {
    // The longest accepted length. The table also tries one character more, for the username and
    // for the display name, and both are refused.
    const std::string sixtyFour(64, 'a');
    // Username rules are tried in order, length before characters, and the first broken one
    // supplies the caption: "adal" has 4 characters and gets the length text, "ada--lovelace" is
    // long enough and gets the character text. Saving needs both fields valid and at least one of
    // them different from the saved value after trimming.
    const struct {
        std::string username;
        std::string displayName;
        // The message of a refused save. It replaces the username's caption but does not block
        // saving: "ada-byron" with "Taken" can be submitted again.
        std::optional<std::string> saveError;
        std::string usernameCaption;
        bool usernameError;
        std::string displayNameCaption;
        bool displayNameError;
        bool canSave;
    } cases[] = {
        // Unchanged, or changed only by blanks around it: nothing to save.
        {"ada-lovelace",
         "Ada",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"  ada-lovelace\n",
         " Ada ",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"adal",
         "Ada",
         {},
         "Username must be 5\u201364 characters.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"adalo",
         "Ada",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Update the name shown in your Velnor account and profile.",
         false,
         true},
        {sixtyFour,
         "Ada",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Update the name shown in your Velnor account and profile.",
         false,
         true},
        {sixtyFour + "a",
         "Ada",
         {},
         "Username must be 5\u201364 characters.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"Ada-lovelace",
         "Ada",
         {},
         "Use lowercase letters, numbers, or single hyphens.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"ada--lovelace",
         "Ada",
         {},
         "Use lowercase letters, numbers, or single hyphens.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"-adalovelace",
         "Ada",
         {},
         "Use lowercase letters, numbers, or single hyphens.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        {"ada-lovelace",
         "   ",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Display name can\u2019t be empty.",
         true,
         false},
        {"ada-lovelace",
         sixtyFour + "a",
         {},
         "5\u201364 characters. Use lowercase letters, numbers, or hyphens.",
         false,
         "Display name must be 64 characters or fewer.",
         true,
         false},
        // A username error hides the display name's.
        {"ada",
         "",
         {},
         "Username must be 5\u201364 characters.",
         true,
         "Update the name shown in your Velnor account and profile.",
         false,
         false},
        // A refused save marks the username field only, and wins its caption.
        {"ada-byron", "Ada", std::string("Taken"), "Taken", true,
         "Update the name shown in your Velnor account and profile.", false, true},
    };
    for (const auto& c : cases) {
        // The last two values are the saved ones, the same for all cases, so whether something
        // changed depends on the first two only.
        settings::AccountProfileForm form{c.username, c.displayName, c.saveError, "ada-lovelace",
                                          "Ada"};
        EXPECT_EQ(form.usernameCaption(), c.usernameCaption) << c.username;
        EXPECT_EQ(form.usernameIsError(), c.usernameError) << c.username;
        // An empty display name beside the username "ada" shows the normal caption and no error,
        // so the user is told about one problem at a time.
        EXPECT_EQ(form.displayNameCaption(), c.displayNameCaption) << c.displayName;
        EXPECT_EQ(form.displayNameIsError(), c.displayNameError) << c.displayName;
        // Checked apart from the error flags, because a form can show no error and still have
        // nothing to save.
        EXPECT_EQ(form.canSave(), c.canSave) << c.username << "/" << c.displayName;
    }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Covers two wordings that depend on why a feature is closed: the general notice and the Drive
// row.
TEST(SettingsNotices, ClosedFeaturesAndTheDriveRow) {
    const auto notice = settings::closedNotice("Device list", AvailabilityReason::notLaunched);
    EXPECT_EQ(notice.kind, TruthStateKind::unavailable);
    // The title joins the feature name that was passed in with the text for the reason, while the
    // message comes from the reason and does not name the feature.
    EXPECT_EQ(notice.title, "Device list \u2014 Not available yet");
    EXPECT_EQ(notice.message, "This part of Velnor isn't finished. Nothing is stored yet.");
    EXPECT_FALSE(notice.correlationID);
    // With no correlation id to offer, the notice is text only.
    EXPECT_FALSE(notice.showsAction());

    // Authorization is looked at first: a connected drive shows its folder even when the reason is
    // notInPlan. Without it, notInPlan is the one reason here that changes the first text; a
    // provider that is not configured reads the same as no reason at all.
    const struct {
        bool authorized;
        std::optional<AvailabilityReason> reason;
        settings::DriveRow row;
    } cases[] = {
        {true, AvailabilityReason::notInPlan, {"Google Drive / Product", "Connected", true}},
        {false, std::nullopt, {"Not connected", "Not connected", false}},
        {false,
         AvailabilityReason::providerNotConfigured,
         {"Not connected", "Not connected", false}},
        {false,
         AvailabilityReason::notInPlan,
         {"Not included in this plan", "Not connected", false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::driveRow(c.authorized, "Google Drive / Product", c.reason), c.row);
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// Stands for a keyring that can't be reached, with the kind of failure chosen by the test.
class UnreachableKeychain final : public KeychainStoring {
  public:
    explicit UnreachableKeychain(KeychainErrorKind kind) : kind_(kind) {}
    // Throws and does not return an empty optional, because empty would mean that the keychain
    // answered and holds nothing under that name.
    std::optional<SecretBytes> read(std::string_view, std::string_view) const override {
        throw KeychainError(kind_, "no Secret Service");
    }
    // Writing reports failure and removing does nothing, so the error kind can reach a caller only
    // through read().
    bool write(std::string_view, std::string_view, ByteView) override { return false; }
    void remove(std::string_view, std::string_view) override {}

  private:
    KeychainErrorKind kind_;
};

// Nothing has been stored in the reachable keychain, yet it is described as the system keyring:
// the text tells whether the keychain answers, not whether a session is in it. The two failure
// kinds get different texts, so a missing keyring can be told from one that refuses access.
TEST(SessionStorage, SaysWhatTheKeychainAnswers) {
    InMemoryKeychainStore reachable;
    EXPECT_EQ(settings::sessionStorageDescription(reachable, "app.velnor.auth.x"),
              "System keyring (Secret Service)");
    EXPECT_EQ(settings::sessionStorageDescription(
                  UnreachableKeychain(KeychainErrorKind::unavailable), "app.velnor.auth.x"),
              "Not stored \u2014 no system keyring");
    EXPECT_EQ(settings::sessionStorageDescription(
                  UnreachableKeychain(KeychainErrorKind::accessDenied), "app.velnor.auth.x"),
              "Not stored \u2014 keyring access refused");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// No value means that sign-out may go ahead, which holds for the bypassed and allowed states. The
// other three return a sentence for the user.
TEST(SessionStorage, SignOutIsRefusedUntilTheVersionIsAdmitted) {
    EXPECT_FALSE(settings::signOutRefusal(ClientVersionAdmissionState::bypassed()));
    EXPECT_FALSE(settings::signOutRefusal(ClientVersionAdmissionState::allowed({})));
    for (const auto& state :
         {ClientVersionAdmissionState::checking(), ClientVersionAdmissionState::updateRequired({}),
          ClientVersionAdmissionState::failed("VC-12")}) {
        const auto refusal = settings::signOutRefusal(state);
        // Needed before the text is read, since dereferencing an empty refusal would be undefined.
        ASSERT_TRUE(refusal);
        // rfind with position 0 can match only at the start, so this checks the opening words and
        // leaves the rest of the sentence free to differ by state.
        EXPECT_EQ(refusal->rfind("You're still signed in", 0), 0u) << *refusal;
    }
    // The failure code has to appear in the text, so that the user can quote it.
    EXPECT_NE(settings::signOutRefusal(ClientVersionAdmissionState::failed("VC-12"))->find("VC-12"),
              std::string::npos);
}

}  // namespace
}  // namespace velnor
