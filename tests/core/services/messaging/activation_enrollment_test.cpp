/*
 * Checks how the enroller turns an address into an identity, for an address that already has a
 * verified link and for one it has not met. Each test builds a fresh EnrolFixture, enrols one
 * address, then reads both stores back to see what was written. Links seeded through `inner`
 * bypass the counter, so `saves` holds just the enroller's own writes.
 */
#include <gtest/gtest.h>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/messaging/activation_enrollment.h"
#include "core/services/people/person_store.h"

namespace velnor {
namespace {

// Counts the saves that reach the links, whichever way they come.
class CountingLinkStore final : public SenderLinkStoring {
  public:
    std::vector<SenderLink> loadLinks() override { return inner.loadLinks(); }
    void saveLinks(const std::vector<SenderLink>& links) override {
        ++saves;
        inner.saveLinks(links);
    }
    void updateLinks(const Change& change) override {
        // Counts inside the callback because an update is a save only if its change returns true;
        // the same answer is passed on to the inner store.
        inner.updateLinks([&](std::vector<SenderLink>& links) {
            const bool save = change(links);
            saves += save ? 1 : 0;
            return save;
        });
    }

    InMemorySenderLinkStore inner;
    int saves = 0;
};

struct EnrolFixture {
    ManualClock clock;
    std::shared_ptr<CountingLinkStore> links = std::make_shared<CountingLinkStore>();
    std::shared_ptr<InMemoryPersonStore> personStore = std::make_shared<InMemoryPersonStore>();
    // Must stay the last member: members are initialised in declaration order, and this one takes
    // `links`, `personStore` and `clock`.
    SenderLinkEnroller enroller{links, std::make_shared<PersonDirectory>(personStore, clock),
                                "activated-guest", clock};
};

TEST(SenderLinkEnroller, AnAddressAlreadyVerifiedGetsItsLinkBackAndNothingIsWritten) {
    EnrolFixture f;
    SenderLink link;
    link.id = Uuid::random();
    link.address = "5551234567";
    link.memberUserID = "member-1";
    link.displayName = "Alice";
    link.status = SenderLink::Status::verified;
    link.greetingSent = true;
    f.links->inner.saveLinks({link});

    // The seeded link holds ten bare digits, so it is found only if the punctuation and the
    // leading 1 are dropped first.
    const auto identity = f.enroller.enroll("+1 (555) 123-4567");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->userID, "member-1");
    EXPECT_EQ(identity->displayName, "Alice");
    // The link's greeting was already sent, so none is pending.
    EXPECT_FALSE(identity->greetingPending);
    EXPECT_EQ(f.links->saves, 0);
    EXPECT_EQ(f.links->loadLinks(), std::vector<SenderLink>{link});
    EXPECT_TRUE(f.personStore->loadPeople().empty());
}

TEST(SenderLinkEnroller, AnEmailAddressEnrolsAGuestWithAnEmailIdentifier) {
    EnrolFixture f;
    const auto identity = f.enroller.enroll("Bob@Example.com");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->userID, "activated-guest");
    EXPECT_EQ(identity->displayName, "");
    EXPECT_TRUE(identity->greetingPending);
    EXPECT_EQ(f.links->saves, 1);
    const auto links = f.links->loadLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].address, "bob@example.com");

    const auto people = f.personStore->loadPeople();
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].displayName, "Guest");
    const auto identifiers = f.personStore->loadIdentifiers();
    ASSERT_EQ(identifiers.size(), 1u);
    // The identifier has to carry the new person's id, or the address would lead to nobody.
    EXPECT_EQ(identifiers[0].personID, people[0].id);
    EXPECT_EQ(identifiers[0].kind, IdentifierKind::email);
    EXPECT_EQ(identifiers[0].value, "bob@example.com");
    EXPECT_EQ(identifiers[0].trust, IdentityTrust::declared);
    EXPECT_EQ(identifiers[0].source, "activation-phrase");
}

}  // namespace
}  // namespace velnor
