/*
 * Pins the wording and button rules of the notices that stand in for content that can't be shown.
 * The first tests take a kind or an error through the truth_state functions and the
 * TruthStateNotice builders and compare exact texts. The last one starts a step earlier:
 * conversationStartNotice turns a reason into a variant, holding either such a notice or a loading
 * row. Most checks compare literal strings, so changing user-facing copy means changing it here
 * too.
 */
#include "core/stores/workspace/truth_state.h"

#include <gtest/gtest.h>

#include "core/stores/workspace/conversation_start_state.h"

namespace velnor {
namespace {

TEST(TruthState, KindsParseExactlyTheirRawValues) {
    // This list is written by hand, so a newly added kind goes untested until it is put here.
    for (const auto kind :
         {TruthStateKind::unavailable, TruthStateKind::empty, TruthStateKind::degraded,
          TruthStateKind::denied, TruthStateKind::offline, TruthStateKind::failed})
        EXPECT_EQ(truth_state::parseKind(truth_state::rawValue(kind)), kind);
    // Parsing is case-sensitive, and an unknown word gives no kind instead of a default one.
    EXPECT_EQ(truth_state::parseKind("Failed"), std::nullopt);
    EXPECT_EQ(truth_state::parseKind(""), std::nullopt);
    EXPECT_EQ(truth_state::word(TruthStateKind::degraded), "Out of date");
    EXPECT_EQ(truth_state::tint(TruthStateKind::failed), "red");
}

TEST(TruthState, FailedOffersTryAgainOnlyForARetryableErrorWithARetry) {
    const UserFacingError retryable{"net", "The network dropped.", "A1B2", true};
    const UserFacingError final{"auth", "Sign in again.", "C3D4", false};
    struct Case {
        UserFacingError error;
        bool hasRetry;
        bool showsAction;
    };
    // All four combinations of the two flags: the button needs an error marked retryable and a
    // caller that can retry, so three of the four show none.
    for (const auto& c : {Case{retryable, true, true}, Case{retryable, false, false},
                          Case{final, true, false}, Case{final, false, false}}) {
        const auto notice = TruthStateNotice::failed("The agent run", c.error, c.hasRetry);
        EXPECT_EQ(notice.showsAction(), c.showsAction) << c.error.code << c.hasRetry;
        EXPECT_EQ(notice.title, "The agent run couldn't load");
        EXPECT_EQ(notice.correlationID, c.error.correlationID);
    }
    // The title gains a full stop, while the message's own is not doubled. The correlation ID is
    // read out last.
    EXPECT_EQ(TruthStateNotice::failed("The agent run", retryable, true).accessibilityText(),
              "Error. The agent run couldn't load. The network dropped. Reference A1B2.");
}

TEST(TruthState, ABuilderTextsAndTheButtonNeedBothTitleAndAction) {
    const auto truncated = TruthStateNotice::truncatedRun("The agent run", "");
    EXPECT_EQ(truncated.title, "The agent run stopped early");
    EXPECT_EQ(truncated.message,
              " The answer above is incomplete \u2014 ask again to continue it.");
    // A run that was cut short still has a partial answer to show, so it counts as degraded, not
    // failed.
    EXPECT_EQ(truncated.kind, TruthStateKind::degraded);

    const auto denied =
        TruthStateNotice::denied("Agents", DenialReason{DenialReason::Code::notAMember, {}});
    // The headline is fetched, not spelled out, so rewording it leaves this check intact; what is
    // pinned is how the feature name is joined to it.
    EXPECT_EQ(denied.title,
              "Agents \u2014 " +
                  std::string(DenialReason{DenialReason::Code::notAMember, {}}.headline()));
    EXPECT_EQ(denied.accessibilityText().find("Reference"), std::string::npos);

    // Built field by field because these half-filled notices are the point: a button label without
    // an action, then an action without a label.
    TruthStateNotice titleOnly{TruthStateKind::empty, "t", "m", std::nullopt, "Go", false};
    EXPECT_FALSE(titleOnly.showsAction());
    TruthStateNotice actionOnly{TruthStateKind::empty, "t", "m", std::nullopt, std::nullopt, true};
    EXPECT_FALSE(actionOnly.showsAction());
}

TEST(TruthState, LoadingRowAndUnavailableActionTexts) {
    // The visible text lowercases the feature name; the accessible one keeps its capital and ends
    // in a full stop.
    EXPECT_EQ(truth_state::loadingText("Agents"), "Loading agents\u2026");
    EXPECT_EQ(truth_state::loadingAccessibleText("Agents"), "Loading Agents.");
    EXPECT_EQ(truth_state::unavailableHelp("Voice", std::nullopt), "");
    // The help is the hint below with "Voice: " in front, so the two texts have to change
    // together.
    EXPECT_EQ(truth_state::unavailableHelp("Voice", AvailabilityReason::disabledByOperator),
              "Voice: Turned off for this workspace. A workspace owner can turn this back on.");
    EXPECT_EQ(truth_state::unavailableHint(AvailabilityReason::disabledByOperator),
              "Turned off for this workspace. A workspace owner can turn this back on.");
}

TEST(ConversationStartState, EachReasonMapsToItsNoticeOrTheLoadingRow) {
    using K = ConversationStartReason::Kind;
    const auto noticeOf = [](ConversationStartReason reason) {
        // std::get throws if the reason led to the loading row, which fails the test.
        return std::get<TruthStateNotice>(conversationStartNotice(reason));
    };
    ConversationStartReason failed{K::failed, {}, {"x", "Server said no.", "", true}, std::nullopt};
    const auto failedNotice = noticeOf(failed);
    EXPECT_EQ(failedNotice.title, "This conversation couldn't load");
    EXPECT_EQ(failedNotice.correlationID, std::string());  // present even when empty
    // The error is marked retryable, yet no button appears: this mapping offers no retry.
    EXPECT_FALSE(failedNotice.showsAction());

    const auto offline = noticeOf({K::offline});
    EXPECT_EQ(offline.kind, TruthStateKind::offline);
    EXPECT_EQ(offline.title, "This conversation \u2014 offline");
    EXPECT_EQ(offline.message, "Velnor will refresh this when you're back online.");

    const auto stale = noticeOf({K::stale});
    const auto partial = noticeOf({K::partial});
    EXPECT_EQ(stale.title, "This conversation is not current");
    EXPECT_EQ(partial.title, stale.title);
    // Stale and partial share a title, so the message is what tells them apart.
    EXPECT_NE(partial.message, stale.message);
    EXPECT_EQ(noticeOf({K::populated}).title, "This conversation is refreshing");
    for (const auto kind : {K::noConversation, K::board, K::covered, K::staleTenant})
        EXPECT_EQ(noticeOf({kind}).title, "This conversation is unavailable");
    EXPECT_EQ(noticeOf({K::forbidden}).kind, TruthStateKind::denied);
    // These two reasons yield the variant's other alternative, which carries the feature name
    // instead of a finished notice.
    for (const auto kind : {K::idle, K::loading})
        EXPECT_EQ(std::get<ConversationStartLoading>(conversationStartNotice({kind})).feature,
                  "This conversation");
}

}  // namespace
}  // namespace velnor
