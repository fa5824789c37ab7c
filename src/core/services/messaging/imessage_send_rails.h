#pragma once

// The iMessage send rails: at most 100 texts in any rolling 24 hours and at least 2 seconds
// between two texts, both computed from the send log's "sent" entries.
//
// A check, the spacing wait, the send and its record run as one step per log (`Turn`): two sends
// started together never both pass the cap or the spacing. A cancelled caller ends the spacing
// pause early and goes on; the send's requests then meet the cancellation.

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/imessage_send_log.h"

namespace velnor {

class IMessageSendRails {
  public:
    static constexpr int defaultMaxSendsPer24Hours = 100;
    static constexpr std::chrono::milliseconds defaultMinimumSpacing{2'000};
    static constexpr std::chrono::seconds rollingWindow{86'400};
    // The only outcome the rails count.
    static constexpr std::string_view sentOutcome = IMessageSendLogStoring::sentOutcome;

    IMessageSendRails(int maxSendsPer24Hours, std::chrono::milliseconds minimumSpacing,
                      std::shared_ptr<IMessageSendLogStoring> store, const Clock& clock,
                      Sleeper& sleeper);

    int maxSendsPer24Hours() const { return maxSendsPer24Hours_; }
    std::chrono::milliseconds minimumSpacing() const { return minimumSpacing_; }
    IMessageSendLogStoring& store() const { return *store_; }
    const Clock& clock() const { return clock_; }
    Timestamp now() const { return clock_.now(); }

    // Lower-case hex SHA-256 of the recipient trimmed of white space and line breaks; nothing
    // else is normalised.
    static std::string recipientHash(std::string_view recipient);

    // The log's send turn, held until destroyed. Throws CancelledError when `stop` is requested
    // while another send holds it.
    class Turn {
      public:
        Turn(IMessageSendLogStoring& store, std::stop_token stop);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

      private:
        CancellableMutex& turn_;
    };
    Turn acquireTurn(std::stop_token stop) const { return Turn(*store_, std::move(stop)); }

    // Throws MessagingSendError::sendCapExceeded when `maxSendsPer24Hours` "sent" entries lie in
    // the last 24 hours (an entry exactly 24 hours old still counts).
    void checkSendCap() const;
    // Pauses until the whole seconds of the minimum spacing have passed since the latest "sent"
    // entry. A stop request ends the pause early; it returns normally all the same.
    void waitForSpacing(std::stop_token stop) const;
    // Both of the above over one read of the log: what a send does before it goes out.
    void checkSendCapAndWaitForSpacing(std::stop_token stop) const;
    // Appends (recipientHash(recipient), now, outcome).
    void record(std::string_view recipient, std::string outcome) const;

  private:
    void checkSendCap(const IMessageSendLogSummary& summary) const;
    void waitForSpacing(const IMessageSendLogSummary& summary, Timestamp now,
                        std::stop_token stop) const;

    int maxSendsPer24Hours_;
    std::chrono::milliseconds minimumSpacing_;
    std::shared_ptr<IMessageSendLogStoring> store_;
    const Clock& clock_;
    Sleeper& sleeper_;
};

}  // namespace velnor
