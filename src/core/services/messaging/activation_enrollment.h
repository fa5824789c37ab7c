#pragma once

// Linking and unlinking a sender by access phrase, on the sender-link store. Each is one
// load-change-save of the store under its lock, so enrolments and revocations made at the same
// moment never lose one another's change.

#include <memory>
#include <string>
#include <string_view>

#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/inbound_message.h"
#include "core/services/messaging/sender_link.h"
#include "core/services/people/person_directory.h"

namespace velnor {

class SenderLinkEnroller final : public InboundEnrolling {
  public:
    static constexpr std::string_view unnamedDisplayName = "Guest";

    SenderLinkEnroller(std::shared_ptr<SenderLinkStoring> linkStore,
                       std::shared_ptr<PersonDirectory> people,  // may be null
                       std::string memberUserID, const Clock& clock = SystemClock::shared());

    // An address already verified keeps its link and gets its identity back; otherwise a
    // verified link to the member is added (links pending verification stay beside it), a
    // "Guest" person is made when the directory does not know the address, and the identity
    // asks for a greeting with an empty name.
    std::optional<InboundSenderIdentity> enroll(const std::string& address) override;

  private:
    std::shared_ptr<SenderLinkStoring> linkStore_;
    std::shared_ptr<PersonDirectory> people_;
    std::string memberUserID_;
    const Clock& clock_;
};

class SenderLinkRevoker final : public InboundDeactivating {
  public:
    explicit SenderLinkRevoker(std::shared_ptr<SenderLinkStoring> linkStore)
        : linkStore_(std::move(linkStore)) {}

    // Removes every stored link of the address, whatever its status; people are left alone.
    bool deactivate(const std::string& address) override;

  private:
    std::shared_ptr<SenderLinkStoring> linkStore_;
};

}  // namespace velnor
