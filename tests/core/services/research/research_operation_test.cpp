/*
 * Checks the validation rules of the research messages: safe errors, operation identifiers,
 * confirmations, cancel answers, operation responses and readiness. Small builders produce a valid
 * value, a test spoils one or two fields, and errorOf turns the exception thrown by validate()
 * into a value that can be compared. Several cases break two rules at once, because the order in
 * which rules are checked decides which error a caller sees. A few tests also send values through
 * JSON.
 */
#include "core/services/research/research_operation.h"

#include <functional>

#include <gtest/gtest.h>

namespace velnor {
namespace {

using E = ResearchValidationError;
using S = ResearchOperationStatus;

// Returns the error that validate() threw, or nullopt when it accepted the value. Exceptions of
// other types pass through and fail the test.
std::optional<E> errorOf(const std::function<void()>& validate) {
    try {
        validate();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

const std::string kStamp = "2024-03-05T07:08:09.123Z";
// The valid shape: prefix, 16 characters, an underscore and 64 characters, with letters in lower
// case.
const std::string kOperation = "research_v2_" + std::string(16, 'a') + "_" + std::string(64, '0');

ResearchProviderProvenance provenance() {
    return {ResearchProviderProvenance::Adapter::fake,
            "1.0",
            false,
            false,
            kStamp,
            std::nullopt,
            false,
            false};
}

ResearchSafeError safeError() {
    return {ResearchErrorCode::busy, "Busy.", std::nullopt, "req_" + std::string(32, 'f')};
}

ResearchResult searchResult() {
    return {ResearchSearchWebResult{ResearchResultKind::searchWeb,
                                    {},
                                    std::string(ResearchCopy::researchDeliveryMarker),
                                    kStamp,
                                    provenance()}};
}

// Leaves result and error unset, so on its own it suits a status such as polling. For succeeded or
// failed the test has to add the matching part.
ResearchOperationResponse response(S status) {
    ResearchOperationResponse r;
    r.operationId = kOperation;
    r.status = status;
    r.createdAt = kStamp;
    r.updatedAt = kStamp;
    return r;
}

TEST(ResearchErrors, CodesAndSafeErrors) {
    EXPECT_EQ(httpStatus(ResearchErrorCode::providerOutcomeUnknown), 502);
    EXPECT_EQ(httpStatus(ResearchErrorCode::deadlineExceeded), 504);
    EXPECT_TRUE(isRetryableUnchanged(ResearchErrorCode::internalError));
    EXPECT_FALSE(isRetryableUnchanged(ResearchErrorCode::providerUnavailable));
    // Counts over the whole list of codes, so a code that becomes retryable, or stops being so, is
    // noticed even though no line here names it.
    int retryable = 0;
    for (const auto& [code, name] : enumNames(ResearchErrorCode{}))
        retryable += isRetryableUnchanged(code);
    EXPECT_EQ(retryable, 4);
    EXPECT_EQ(safeUserCopy(ResearchErrorCode::privateInputRefused),
              "I can't send private or sensitive information to public-web research.");

    // The text shown to a user depends on the code alone; whatever message the error carries must
    // not reach them through safeUserCopy().
    auto error = safeError();
    error.message = "anything at all";
    EXPECT_EQ(error.safeUserCopy(), "Research is at its concurrency limit. Try again shortly.");

    // Applies one change to a fresh valid error, so the cases cannot affect each other.
    const auto with = [](auto change) {
        auto e = safeError();
        change(e);
        return errorOf([&] { e.validate(); });
    };
    EXPECT_EQ(with([](auto& e) { e.retryAfterSeconds = 3600; }), std::nullopt);
    // A wait of zero seconds is refused, while an absent value is fine: safeError() leaves it
    // unset.
    EXPECT_EQ(with([](auto& e) { e.retryAfterSeconds = 0; }), E::outOfRange("retryAfterSeconds"));
    std::string twoByte;
    for (int i = 0; i < 100; ++i)
        twoByte += "\u00e9";
    // A hundred two-byte characters, 200 bytes, are accepted; the next line adds one more and is
    // refused.
    EXPECT_EQ(with([&](auto& e) { e.message = twoByte; }), std::nullopt);
    EXPECT_EQ(with([&](auto& e) { e.message = twoByte + "\u00e9"; }), E::outOfRange("message"));
    EXPECT_EQ(with([](auto& e) { e.message = ""; }), E::outOfRange("message"));
    // After the prefix come exactly 32 characters: 31 and 33 fail, and so do an upper-case letter
    // and a hyphen in place of the underscore.
    for (const std::string& bad : {"req_" + std::string(31, 'a'), "req_" + std::string(33, 'a'),
                                   "req_A" + std::string(31, 'a'), "req-" + std::string(32, 'a')})
        EXPECT_FALSE(ResearchSafeError::isValidRequestID(bad)) << bad;
    EXPECT_THROW((void)parseJson(R"({"code":"rate_limited","message":"m","requestId":"r"})")
                     .get<ResearchSafeError>(),
                 DecodingError);
}

TEST(ResearchOperation, Identifiers) {
    EXPECT_TRUE(ResearchOperationIdentifier::isValid(kOperation));
    const std::string h16(16, 'a'), h64(64, '0');
    // In turn: an upper-case letter, an empty part between two underscores, 15 characters, 65
    // characters, an extra part at the end, and another version in the prefix.
    for (const std::string& bad :
         {"research_v2_" + std::string(15, 'a') + "A_" + h64, "research_v2_" + h16 + "__" + h64,
          "research_v2_" + std::string(15, 'a') + "_" + h64, "research_v2_" + h16 + "_" + h64 + "0",
          "research_v2_" + h16 + "_" + h64 + "_0", "research_v1_" + h16 + "_" + h64})
        EXPECT_FALSE(ResearchOperationIdentifier::isValid(bad)) << bad;
}

TEST(ResearchOperation, ConfirmationRulesInTheirOrder) {
    const ResearchConfirmationRequired good{1, kOperation, "Run a bounded deep search.",
                                            std::string(64, 'c'), kStamp};
    EXPECT_EQ(errorOf([&] { good.validate(); }), std::nullopt);
    std::string twoByte;  // 150 characters of two bytes: 300 bytes, the most a summary holds
    for (int i = 0; i < 150; ++i)
        twoByte += "\u00e9";
    // A row holds a change to a valid confirmation and the error it must give, nullopt meaning
    // accepted. The summary limit counts bytes: 150 two-byte characters make 300 and pass, while
    // one more letter makes 301 bytes in only 151 characters and fails.
    const struct {
        const char* what;
        std::function<void(ResearchConfirmationRequired&)> change;
        std::optional<E> error;
    } cases[] = {
        {"version 2, bad id too",
         [](auto& c) {
             // Both fields are wrong and the version is reported, so it is checked first. The
             // other rows with two faults fix the rest of the order: identifier, summary, digest,
             // expiry.
             c.version = 2;
             c.operationId = "x";
         },
         E::constViolation("version")},
        {"version 0", [](auto& c) { c.version = 0; }, E::constViolation("version")},
        {"bad id, empty summary",
         [](auto& c) {
             c.operationId = "research_v2_x";
             c.summary = "";
         },
         E::outOfRange("operationId")},
        {"empty summary, bad digest",
         [](auto& c) {
             c.summary = "";
             c.confirmationDigest = "x";
         },
         E::outOfRange("summary")},
        {"300-byte summary", [&](auto& c) { c.summary = twoByte; }, std::nullopt},
        {"301-byte summary of 151 scalars", [&](auto& c) { c.summary = twoByte + "a"; },
         E::outOfRange("summary")},
        {"301-scalar summary", [](auto& c) { c.summary = std::string(301, 'a'); },
         E::outOfRange("summary")},
        {"upper-case digest", [](auto& c) { c.confirmationDigest = std::string(63, 'c') + "C"; },
         E::outOfRange("confirmationDigest")},
        {"63-digit digest", [](auto& c) { c.confirmationDigest = std::string(63, 'c'); },
         E::outOfRange("confirmationDigest")},
        {"65-digit digest", [](auto& c) { c.confirmationDigest = std::string(65, 'c'); },
         E::outOfRange("confirmationDigest")},
        {"bad digest, bad stamp",
         [](auto& c) {
             // The length of 64 is right, but 'g' is not a hex digit.
             c.confirmationDigest = std::string(64, 'g');
             c.expiresAt = "soon";
         },
         E::outOfRange("confirmationDigest")},
        {"stamp without zone", [](auto& c) { c.expiresAt = "2024-03-05T07:08:09"; },
         E::outOfRange("expiresAt")},
    };
    for (const auto& c : cases) {
        // Each row changes its own copy, so good stays valid for the rows after it.
        auto confirmation = good;
        c.change(confirmation);
        EXPECT_EQ(errorOf([&] { confirmation.validate(); }), c.error) << c.what;
    }
}

TEST(ResearchOperation, CancelDispositions) {
    using D = ResearchCancelResponse::Disposition;
    // The disposition has to agree with the status beside it. An operation that had already ended
    // may report succeeded, but expired and cancelled are refused there; the two cancel
    // dispositions are accepted here with the status of the same name.
    const struct {
        D disposition;
        S status;
        bool ok;
    } cases[] = {
        {D::alreadyTerminal, S::succeeded, true},  {D::alreadyTerminal, S::expired, false},
        {D::alreadyTerminal, S::cancelled, false}, {D::cancelled, S::cancelled, true},
        {D::cancelRequested, S::cancelled, false}, {D::cancelRequested, S::cancelRequested, true},
    };
    for (const auto& c : cases) {
        const ResearchCancelResponse cancel{1, kOperation, c.disposition, c.status, kStamp};
        // The error names the disposition, although the mismatch could be put down to either
        // field.
        EXPECT_EQ(errorOf([&] { cancel.validate(); }),
                  c.ok ? std::nullopt : std::optional(E::constViolation("disposition")))
            << enumName(c.disposition) << " " << enumName(c.status);
    }
}

TEST(ResearchOperation, ResponseRules) {
    // Takes the response by value, so checking it leaves the test's own copy as it was.
    const auto check = [](ResearchOperationResponse r) { return errorOf([&] { r.validate(); }); };
    EXPECT_EQ(check(response(S::polling)), std::nullopt);

    auto bad = response(S::polling);
    bad.version = 2;
    bad.operationId = "x";
    EXPECT_EQ(check(bad), E::constViolation("version"));

    auto received = response(S::received);
    // An operation that was only just received has no outcome yet, so it may not carry an error.
    received.error = safeError();
    EXPECT_EQ(check(received), E::referentialIntegrity("result"));
    EXPECT_EQ(check(response(S::succeeded)), E::referentialIntegrity("result"));
    auto both = response(S::succeeded);
    // Success must come with a result and nothing else: without one it is refused above, and
    // adding an error is refused here.
    both.result = searchResult();
    both.error = safeError();
    EXPECT_EQ(check(both), E::referentialIntegrity("result"));

    // The part must be the one the status means, so a failure never reads as a success.
    auto failedWithResult = response(S::failed);
    failedWithResult.result = searchResult();
    EXPECT_EQ(check(failedWithResult), E::referentialIntegrity("result"));
    auto succeededWithError = response(S::succeeded);
    succeededWithError.error = safeError();
    EXPECT_EQ(check(succeededWithError), E::referentialIntegrity("result"));
    auto failed = response(S::failed);
    failed.error = safeError();
    EXPECT_EQ(check(failed), std::nullopt);

    auto wrongKind = response(S::succeeded);
    // The result is present, as success demands, but it comes from a web search while the
    // operation was a fetch. That is reported under its own name, kind.
    wrongKind.capability = ResearchCapability::fetchURL;
    wrongKind.result = searchResult();
    EXPECT_EQ(check(wrongKind), E::referentialIntegrity("kind"));

    auto guarded = response(S::succeeded);
    guarded.capability = ResearchCapability::mapSite;
    // A guard result is accepted although the capability is mapSite, so it is not held to the kind
    // rule that the search result above breaks.
    guarded.result = ResearchResult{ResearchActionTruthGuardResult::make(kStamp, provenance())};
    EXPECT_EQ(check(guarded), std::nullopt);
    // A guard result has no pages, so even a count of one contradicts it.
    guarded.resultPageCount = 1;
    EXPECT_EQ(check(guarded), E::referentialIntegrity("status"));

    auto pages = response(S::polling);
    // Eleven pages are refused as out of range, and this holds without any result attached.
    pages.resultPageCount = 11;
    EXPECT_EQ(check(pages), E::outOfRange("resultPageCount"));

    auto written = response(S::succeeded);
    written.result = searchResult();
    // Sets an optional field too, so the round trip shows that it survives writing and reading.
    written.contentExpiresAt = kStamp;
    EXPECT_EQ(Json(written).get<ResearchOperationResponse>(), written);
    EXPECT_FALSE(Json(response(S::polling)).contains("error"));
}

TEST(ResearchOperation, Readiness) {
    using C = ResearchCapability;
    const auto check = [](bool ok, std::vector<C> list) {
        // Only ok and the capability list vary; the service name and the rest stay valid, so an
        // error must come from those two.
        ResearchReadinessResponse r{ok, "research-runtime", 1, {}, std::move(list)};
        return errorOf([&] { r.validate(); });
    };
    // The capabilities must stand in strictly rising order. The reversed pair and the repeated one
    // below are both refused, so the list cannot hold duplicates.
    EXPECT_EQ(check(true, {C::fetchURL, C::research}), std::nullopt);
    EXPECT_EQ(check(true, {C::research, C::fetchURL}),
              E::outOfRange("availableDirectJwtCapabilities"));
    EXPECT_EQ(check(true, {C::research, C::research}),
              E::outOfRange("availableDirectJwtCapabilities"));
    EXPECT_EQ(check(false, {}), std::nullopt);
    // A service that is not ready may not list capabilities; an empty list, as in the line above,
    // is the valid form.
    EXPECT_EQ(check(false, {C::research}), E::referentialIntegrity("ok"));
    // An underscore in place of the hyphen is enough to refuse the answer: the service name is a
    // fixed text.
    ResearchReadinessResponse misnamed{true, "research_runtime", 1, {}, {}};
    EXPECT_EQ(errorOf([&] { misnamed.validate(); }), E::constViolation("service"));

    ResearchReadinessResponse ready{true, "research-runtime", 1, {}, {C::research}};
    EXPECT_TRUE(ready.offers(C::research));
    EXPECT_FALSE(ready.offers(C::searchWeb));
    // validate() would refuse this combination, but offers() does not rely on it: it looks at ok
    // as well as the list.
    ready.ok = false;
    EXPECT_FALSE(ready.offers(C::research));
}

}  // namespace
}  // namespace velnor
