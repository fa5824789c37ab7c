#include "core/services/research/research_privacy_detector.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using Form = ResearchPrivacyDetector::Form;
using R = ResearchPrivacyReason;

struct Case {
    std::string text;
    Form form;
    std::optional<R> reason;
};

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ResearchPrivacyDetector, IntrinsicTestsFireInOrderAndNameOnlyTheReason) {
    const std::vector<Case> cases{
        // Forbidden scalars come first, whatever else the text holds.
        {"how do\nI reset my password=hunter2", Form::freeText, R::encoding},
        {"why is the sky blue", Form::freeText, std::nullopt},
        // Credential shapes.
        {"-----BEGIN PRIVATE KEY----- abc", Form::freeText, R::credentialShape},
        {"token abcdefgh.ijklmnop.qrstuvwx here", Form::freeText, R::credentialShape},
        {"token abcdefgh.ijklmno.qrstuvwx here", Form::freeText, std::nullopt},
        {"use Bearer abc please", Form::freeText, R::credentialShape},
        {"Authorization: basic", Form::freeText, R::credentialShape},
        {"key sk-abcdefghij12 leaked", Form::freeText, R::credentialShape},
        {"key ask-abcdefghij12 leaked", Form::freeText, std::nullopt},  // inside a word
        {"key sk-abcdefghi12 leaked", Form::freeText, std::nullopt},    // eleven characters
        {"key sk-abcdefghijkl leaked", Form::freeText, std::nullopt},   // no digit
        {"password = \"hunter2\"", Form::freeText, R::credentialShape},
        {"password reset instructions", Form::freeText, std::nullopt},
        {"my token: secretword", Form::freeText, R::credentialShape},
        {"see https://bob:pw@host.example.com/x", Form::freeText, R::credentialShape},
        {"https://x.example.com/a?X-Amz-Signature=1", Form::url, R::credentialShape},
        {repeated("a1", 32), Form::url, std::nullopt},
        {"A" + repeated("a1", 32), Form::url, R::credentialShape},
        // Private destinations.
        {"open docs.google.com/document/d/1", Form::freeText, R::privateDomain},
        {"what is on build.internal today", Form::freeText, R::privateDomain},
        {"curl 169.254.169.254 meta", Form::freeText, R::privateDomain},
        // Identifiers.
        {"write to jane.doe@example.com", Form::freeText, R::identifier},
        {"a@b is not an address", Form::freeText, std::nullopt},
        {"postgres://db/main", Form::freeText, R::identifier},
        {"look in /Users/jane/notes", Form::freeText, R::identifier},
        {"look in /users/jane/notes", Form::freeText, std::nullopt},
        {"reach 192.168.1.1 now", Form::freeText, R::identifier},
        {"reach 10.0.0.1 now", Form::freeText, R::identifier},
        {"device 00:1A:2b-3c:4d:5E found", Form::freeText, R::identifier},
        {"call 555-123-4567 today", Form::freeText, R::identifier},
        {"what is the status of order 12345678 today", Form::freeText, std::nullopt},
        {"dial +4930123456 now", Form::freeText, R::identifier},
        {"id 123e4567-e89b-12d3-a456-426614174000 x", Form::freeText, R::identifier},
        {"https://a.example.com/?id=123e4567-e89b-12d3-a456-426614174000", Form::url, std::nullopt},
        // Sensitive words need a specific value.
        {"invoice template", Form::freeText, std::nullopt},
        {"invoice 2024", Form::freeText, R::categoryMarker},
        {"standard 9001", Form::freeText, R::categoryMarker},
        {"medical #4", Form::freeText, R::categoryMarker},
        // Punctuation density: free text of twelve scalars or more only.
        {"1+1=2?!", Form::freeText, std::nullopt},
        {"12+34=46 ?!! ok", Form::freeText, R::encoding},
        {"https://a.example.com/1/2/3/4/5", Form::url, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto finding = ResearchPrivacyDetector::classifyIntrinsic(c.text, c.form);
        if (!c.reason) {
            EXPECT_EQ(finding, std::nullopt) << c.text;
            continue;
        }
        ASSERT_TRUE(finding) << c.text;
        EXPECT_EQ(finding->stage, ResearchDetectorStage::intrinsic) << c.text;
        EXPECT_EQ(finding->reason, *c.reason) << c.text;
    }
}

TEST(ResearchPrivacyDetector, OnlyReservedDottedQuadsAreInternal) {
    using ResearchPrivacyDetector::containsInternalIPLiteral;
    for (std::string_view internal : {"192.168.1.1", "10.0.0.1", "x 127.0.0.1:80", "172.31.0.1",
                                      "100.64.0.1", "169.254.0.1", "[::1]", "0.0.0.0"})
        EXPECT_TRUE(containsInternalIPLiteral(internal)) << internal;
    for (std::string_view external : {"8.8.8.8", "192.169.1.1", "300.1.1.1", "172.32.0.1",
                                      "100.128.0.1", "1.2.3", "1000.0.0.1"})
        EXPECT_FALSE(containsInternalIPLiteral(external)) << external;
}

TEST(ResearchPrivacyDetector, WorkspaceIdentifiersAreFoundInAnyCaseAndComeAfterIntrinsicTests) {
    const ResearchWorkspaceIdentifiers identifiers({"  Acme ", "", " \n"});
    EXPECT_EQ(identifiers.values, std::set<std::string>{"acme"});
    EXPECT_EQ(ResearchWorkspaceIdentifiers::empty().values.size(), 0u);

    const ResearchPrivacyFinding scoped{ResearchDetectorStage::workspaceScoped, R::identifier};
    EXPECT_EQ(
        ResearchPrivacyDetector::classify("news about ACME corp", Form::freeText, identifiers),
        scoped);
    EXPECT_EQ(ResearchPrivacyDetector::classify("news about ACME corp", Form::freeText,
                                                ResearchWorkspaceIdentifiers::empty()),
              std::nullopt);
    // The intrinsic finding wins when both apply.
    EXPECT_EQ(ResearchPrivacyDetector::classify("acme invoice 2024", Form::freeText, identifiers),
              (ResearchPrivacyFinding{ResearchDetectorStage::intrinsic, R::categoryMarker}));
}

TEST(ResearchPrivacyDetector, StagesAreOnlyTheirThreeRawValues) {
    EXPECT_EQ(researchDetectorStage(1), ResearchDetectorStage::intrinsic);
    EXPECT_EQ(researchDetectorStage(3), ResearchDetectorStage::workspaceScoped);
    EXPECT_EQ(researchDetectorStage(0), std::nullopt);
    EXPECT_EQ(researchDetectorStage(4), std::nullopt);
    EXPECT_EQ(enumName(R::credentialShape), "credential_shape");
}

TEST(ResearchPrivacyDetector, WorstCaseTurnsAreClassifiedWithoutBlowingUp) {
    // Shapes that would make a naive scanner quadratic: overlapping prefixes, many "@", many dots.
    for (const std::string& text :
         {repeated("sk-", 1400), repeated("@", 4000), repeated("1.", 2000), repeated("1-", 2000),
          repeated("password=", 400), repeated("aaaaaaa.", 500)}) {
        (void)ResearchPrivacyDetector::classifyIntrinsic(text, Form::freeText);
        (void)ResearchPrivacyDetector::classifyIntrinsic(text, Form::url);
    }
    EXPECT_TRUE(ResearchPrivacyDetector::containsPrefixedToken(repeated("sk-", 10) + "1"));
}

}  // namespace
}  // namespace velnor
