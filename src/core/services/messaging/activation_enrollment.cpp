/*
 * Links a sender address to the member and removes such links again. Both classes do their work in
 * a callback given to updateLinks, which returns true only when it changed the list. Addresses are
 * normalized on both sides of a comparison, so a link stored in another spelling still matches.
 */
#include "core/services/messaging/activation_enrollment.h"

#include "core/platform/crypto/uuid.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

SenderLinkEnroller::SenderLinkEnroller(std::shared_ptr<SenderLinkStoring> linkStore,
                                       std::shared_ptr<PersonDirectory> people,
                                       std::string memberUserID, const Clock& clock)
    : linkStore_(std::move(linkStore)),
      people_(std::move(people)),
      memberUserID_(std::move(memberUserID)),
      clock_(clock) {}

// The link is settled first and the person made afterwards, outside the callback, so the directory
// is not called in the middle of a store update.
std::optional<InboundSenderIdentity> SenderLinkEnroller::enroll(const std::string& address) {
    const std::string key = SenderAddressNormalizer::normalize(address);
    // Filled inside the callback. A value afterwards means that a verified link was found and none
    // was added.
    std::optional<InboundSenderIdentity> existing;
    linkStore_->updateLinks([&](std::vector<SenderLink>& links) {
        for (const auto& link : links)
            if (SenderAddressNormalizer::normalize(link.address) == key &&
                link.status == SenderLink::Status::verified) {
                // The last field asks for a greeting only while the link records none:
                // greetingSent true gives false here.
                existing =
                    InboundSenderIdentity{link.memberUserID, link.displayName, !link.greetingSent};
                return false;
            }
        SenderLink link;
        link.id = Uuid::random();
        link.address = key;
        link.memberUserID = memberUserID_;
        link.status = SenderLink::Status::verified;
        link.greetingSent = false;
        link.createdAt = clock_.now();
        links.push_back(std::move(link));
        return true;
    });
    if (existing)
        return existing;
    // A null directory skips this step and the new link stands all the same. An @ in the key makes
    // it an email identifier; any other key counts as a phone.
    if (people_ && !people_->resolve(key))
        people_->createPerson(
            std::string(unnamedDisplayName), key,
            key.find('@') != std::string::npos ? IdentifierKind::email : IdentifierKind::phone,
            IdentityTrust::declared, "activation-phrase");
    return InboundSenderIdentity{memberUserID_, "", true};
}

bool SenderLinkRevoker::deactivate(const std::string& address) {
    const std::string key = SenderAddressNormalizer::normalize(address);
    bool removed = false;
    linkStore_->updateLinks([&](std::vector<SenderLink>& links) {
        // erase_if returns the number removed, so an address without links gives false to the
        // store and to the caller alike.
        removed = std::erase_if(links, [&](const SenderLink& link) {
                      return SenderAddressNormalizer::normalize(link.address) == key;
                  }) > 0;
        return removed;
    });
    return removed;
}

}  // namespace velnor
