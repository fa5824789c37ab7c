/*
 * Checks how a user's turn becomes a permit for one research call, and how the vault lets that
 * permit be used once. ResearchDirectIntent::permit reads the turn and returns either a permit or
 * the reason for refusing it; the permit holds digests of the turn and of the canonical input. The
 * vault is armed with begin(), hands the permit out through redeem() and is cleared with end(). It
 * remembers spent permits across turns, so the tests repeat these calls in different orders and
 * from several threads.
 */
#include "core/services/research/research_permit.h"

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/platform/concurrency/clock.h"

namespace velnor {
namespace {

using C = ResearchCapability;
using RK = ResearchIntentRejection::Kind;

constexpr std::string_view kEvent = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
// A fixed moment in the past, so results do not depend on when the tests run. The test on expiry
// relies on it lying more than a year back.
const Timestamp kAt = timestampFromMillis(1'700'000'000'000);
// Not the full set of capabilities: crawlSite, used further down, is missing.
const std::set<C> kAll{C::searchWeb, C::fetchURL, C::research};

// The defaults describe a turn that may use these capabilities in a workspace without identifiers;
// a test passes only what it changes.
ResearchDirectIntent::Outcome issue(
    std::string_view turn, std::set<C> available = kAll, std::string_view event = kEvent,
    const ResearchWorkspaceIdentifiers& ids = ResearchWorkspaceIdentifiers::empty()) {
    return ResearchDirectIntent::permit(turn, event, kAt, available, ids);
}

// For tests that need a permit to go on. If the turn is rejected, the check names the turn and
// std::get then throws, which ends the test.
ResearchDirectIntentPermit permitOf(std::string_view turn) {
    auto outcome = issue(turn);
    EXPECT_TRUE(std::holds_alternative<ResearchDirectIntentPermit>(outcome)) << turn;
    return std::get<ResearchDirectIntentPermit>(outcome);
}

TEST(ResearchDirectIntent, IssuesAPermitBoundToTheTurnAndTheInput) {
    const auto permit = permitOf("Search the web for   lunar tides");
    EXPECT_EQ(permit.version, 2);
    EXPECT_EQ(permit.capability, C::searchWeb);
    // The phrase is cut off and the blanks around the query are gone. This short form, not the
    // turn, is what a later call must present.
    EXPECT_EQ(permit.canonicalQuery, "lunar tides");
    EXPECT_EQ(permit.intentClass, ResearchIntentClass::explicitPublicQuery);
    EXPECT_EQ(permit.disclosureVersion, "public-research-egress-v1");
    EXPECT_EQ(permit.surfaceEventId, kEvent);
    EXPECT_EQ(permit.createdAt, kAt);
    // Taken over the turn exactly as typed, with its three blanks.
    EXPECT_EQ(permit.originalTurnSha256,
              ResearchDigest::sha256Hex(std::string_view("Search the web for   lunar tides")));
    // Covers the whole input, including the 5 and the empty list and not just the query text, so a
    // change to those would change the digest too.
    EXPECT_EQ(permit.canonicalInputSha256,
              canonicalInputSha256(ResearchSearchWebInput{"lunar tides", 5, {}}));

    // Blanks change the turn's digest only.
    const auto other = permitOf("search the web for lunar tides");
    // This turn also begins with a small letter, so the phrase is recognised in either case.
    EXPECT_EQ(other.canonicalQuery, permit.canonicalQuery);
    EXPECT_EQ(other.canonicalInputSha256, permit.canonicalInputSha256);
    EXPECT_NE(other.originalTurnSha256, permit.originalTurnSha256);

    const auto fetch = permitOf("read this public page https://en.wikipedia.org");
    // A bare host gains a slash for its empty path, so the canonical text differs from what the
    // user typed.
    EXPECT_EQ(fetch.canonicalQuery, "https://en.wikipedia.org/");
    EXPECT_EQ(fetch.intentClass, ResearchIntentClass::suppliedPublicURL);
    const auto deep = permitOf("/deep-research why is the sky blue");
    EXPECT_EQ(deep.capability, C::research);

    for (const auto& p : {permit, fetch, deep}) {
        const ResearchCreateRequest request = p.makeCreateRequest();
        EXPECT_EQ(request.capability, p.capability);
        EXPECT_EQ(request.intent.canonicalInputSha256, p.canonicalInputSha256);
        EXPECT_TRUE(p.matches(p.canonicalQuery));
        // matches() compares exactly and does not tidy its argument: one blank at the end is
        // enough to fail.
        EXPECT_FALSE(p.matches(p.canonicalQuery + " "));
    }
}

TEST(ResearchDirectIntent, RejectsTurnsForTheFirstReasonThatApplies) {
    using Rejection = ResearchIntentRejection;
    const ResearchWorkspaceIdentifiers acme({"Acme"});
    struct Case {
        std::string turn;
        std::set<C> available;
        std::string event;
        Rejection expected;
    };
    const std::string event(kEvent);
    const std::vector<Case> cases{
        // The identifier comes first, even for a turn without a research phrase.
        {"hello there", kAll, "3F2504E04F8911D39A0C0305E82C3301",
         Rejection::of(RK::invalidSurfaceEventID)},
        {"hello there", kAll, event, Rejection::of(RK::noResearchIntent)},
        {"search the web for <<<",
         {C::fetchURL},
         event,
         Rejection::capabilityUnavailable(C::searchWeb)},
        {"/deep-research why", kAll, event, Rejection::of(RK::outOfBounds)},
        {"/deep-research why is \xE2\x80\xAE this", kAll, event,
         Rejection::of(RK::forbiddenCharacters)},
        {"fetch this public page https://en.wikipedia.org/a b", kAll, event,
         Rejection::of(RK::malformedURL)},
        {"fetch this public page https://a", kAll, event, Rejection::of(RK::outOfBounds)},
        {"fetch this public page http://en.wikipedia.org/", kAll, event,
         Rejection::of(RK::malformedURL)},
        {"search online for build.internal status", kAll, event,
         Rejection::privateInputRefused(
             {ResearchDetectorStage::intrinsic, ResearchPrivacyReason::privateDomain})},
        {"fetch this public page https://docs.google.com/d/1", kAll, event,
         Rejection::privateInputRefused(
             {ResearchDetectorStage::intrinsic, ResearchPrivacyReason::privateDomain})},
    };
    for (const auto& c : cases) {
        const auto outcome = issue(c.turn, c.available, c.event);
        // Must be an ASSERT: std::get on the next line would throw if a permit had been issued.
        ASSERT_TRUE(std::holds_alternative<Rejection>(outcome)) << c.turn;
        EXPECT_EQ(std::get<Rejection>(outcome), c.expected) << c.turn;
    }
    // The turn says acme and the workspace lists Acme, so the comparison ignores case. The refusal
    // names the workspace stage, unlike the private domains above, which are refused without any
    // workspace identifier.
    const auto scoped = issue("search the web for acme layoffs", kAll, kEvent, acme);
    EXPECT_EQ(std::get<Rejection>(scoped),
              Rejection::privateInputRefused(
                  {ResearchDetectorStage::workspaceScoped, ResearchPrivacyReason::identifier}));
    // An upper-case event identifier is a UUID all the same.
    EXPECT_TRUE(std::holds_alternative<ResearchDirectIntentPermit>(
        issue("search the web for tides", kAll, "3F2504E0-4F89-11D3-9A0C-0305E82C3301")));
}

TEST(ResearchDirectIntentPermit, NeverPrintsItsFieldsAndRefusesAnAlteredDigest) {
    auto permit = permitOf("search the web for lunar tides");
    std::ostringstream out;
    // Streaming a permit into a log or a test failure must not reveal the query, so both ways of
    // printing give the same fixed text.
    out << permit;
    EXPECT_EQ(out.str(), "ResearchDirectIntentPermit(redacted)");
    EXPECT_EQ(permit.description(), "ResearchDirectIntentPermit(redacted)");

    // Picks a digit that surely differs: 'a' becomes 'b' and anything else becomes 'a'. The digest
    // keeps its length and stays valid hex, so only recomputing it can reveal the change.
    permit.canonicalInputSha256[0] = permit.canonicalInputSha256[0] == 'a' ? 'b' : 'a';
    // Caught by hand because EXPECT_THROW checks only the type, and here the error must also name
    // the digest.
    try {
        (void)permit.makeCreateRequest();
        FAIL() << "an altered digest made a request";
    } catch (const ResearchValidationError& e) {
        EXPECT_EQ(e, ResearchValidationError::referentialIntegrity("canonicalInputSha256"));
    }
    permit.capability = C::crawlSite;
    EXPECT_THROW((void)permit.makeCreateRequest(), ResearchValidationError);
}

// Returns the reason for a failed redeem. If the redeem succeeds, ADD_FAILURE marks the test as
// failed whatever is returned, so the value at the end cannot hide it, even where noPermit is
// expected.
ResearchPermitErrorKind redeemError(ResearchPermitVault& vault, C capability,
                                    std::string_view argument) {
    try {
        (void)vault.redeem(capability, argument);
    } catch (const ResearchPermitError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "redeemed";
    return ResearchPermitErrorKind::noPermit;
}

TEST(ResearchPermitVault, RedeemsAPermitOnceWithExactlyItsCapabilityAndArgument) {
    ResearchPermitVault vault;
    EXPECT_EQ(redeemError(vault, C::searchWeb, "x"), ResearchPermitErrorKind::noPermit);
    const auto permit = permitOf("search the web for lunar tides");
    // Arms the vault for one turn; before this there is nothing to redeem.
    vault.begin(permit);
    EXPECT_EQ(vault.offeredCapabilities(), std::set<C>{C::searchWeb});
    // Failed attempts do not use the permit up.
    EXPECT_EQ(redeemError(vault, C::fetchURL, "lunar tides"),
              ResearchPermitErrorKind::capabilityMismatch);
    // Two blanks where the canonical query has one. The vault does not tidy the argument, so a
    // caller must pass the canonical text.
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar  tides"),
              ResearchPermitErrorKind::argumentMismatch);
    EXPECT_EQ(vault.redeem(C::searchWeb, "lunar tides"), permit);
    EXPECT_TRUE(vault.offeredCapabilities().empty());
    // Until the turn ends, a second try hears that the permit was spent; after end() it hears that
    // there is none.
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar tides"),
              ResearchPermitErrorKind::alreadyRedeemed);
    vault.end();
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar tides"), ResearchPermitErrorKind::noPermit);
    // A turn without a permit is begun the same way and offers nothing.
    vault.begin(std::nullopt);
    EXPECT_TRUE(vault.offeredCapabilities().empty());
}

TEST(ResearchPermitVault, ASpentPermitStaysSpentWhenATurnBeginsWithItAgain) {
    ResearchPermitVault vault;
    const auto permit = permitOf("search the web for lunar tides");
    vault.begin(permit);
    (void)vault.redeem(C::searchWeb, "lunar tides");
    // begin() does not make a permit fresh again: the vault recognises it as spent and offers
    // nothing.
    vault.begin(permit);
    EXPECT_TRUE(vault.offeredCapabilities().empty());
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar tides"),
              ResearchPermitErrorKind::alreadyRedeemed);
    // Ending the turn clears the armed permit but not the memory that it was spent, as the next
    // attempt shows.
    vault.end();
    vault.begin(permit);
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar tides"),
              ResearchPermitErrorKind::alreadyRedeemed);

    // A new turn's permit is a new permit.
    const auto next = std::get<ResearchDirectIntentPermit>(ResearchDirectIntent::permit(
        "search the web for lunar tides", "3f2504e0-4f89-11d3-9a0c-0305e82c3302", kAt, kAll,
        ResearchWorkspaceIdentifiers::empty()));
    // Only the event identifier differs from the first permit; turn, time and capabilities are the
    // same. That is enough for the vault to take it as unspent, so the identifier must be new for
    // each turn.
    vault.begin(next);
    EXPECT_EQ(vault.redeem(C::searchWeb, "lunar tides"), next);
}

// A permit has no lifetime: however long ago it was issued, the vault arms it, and once redeemed
// it stays spent however much later a turn begins with it again.
TEST(ResearchPermitVault, APermitNeverExpiresButStaysSpent) {
    ResearchPermitVault vault;
    const auto old = permitOf("search the web for lunar tides");
    // Checks the premise against the real clock: without an old permit the rest would prove
    // nothing about lifetimes.
    ASSERT_LT(old.createdAt + std::chrono::hours(24 * 365), SystemClock::shared().now());
    vault.begin(old);
    EXPECT_EQ(vault.offeredCapabilities(), std::set<C>{C::searchWeb});
    EXPECT_EQ(vault.redeem(C::searchWeb, "lunar tides"), old);
    vault.end();
    vault.begin(old);
    EXPECT_TRUE(vault.offeredCapabilities().empty());
    EXPECT_EQ(redeemError(vault, C::searchWeb, "lunar tides"),
              ResearchPermitErrorKind::alreadyRedeemed);
}

TEST(ResearchPermitVault, ConcurrentRedeemsGiveOneSuccess) {
    ResearchPermitVault vault;
    // Armed before the threads start, so each of them finds the same permit.
    vault.begin(permitOf("search the web for lunar tides"));
    std::atomic<int> successes = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            try {
                (void)vault.redeem(C::searchWeb, "lunar tides");
                // Reached only when redeem() returned. The seven losers end in the catch below; an
                // exception of another type would leave the thread and end the process.
                ++successes;
            } catch (const ResearchPermitError&) {
            }
        });
    // Clearing the vector joins the threads, so the count is final when it is read.
    threads.clear();
    EXPECT_EQ(successes.load(), 1);
}

}  // namespace
}  // namespace velnor
