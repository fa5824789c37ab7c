#pragma once

// A sender link ties an outside address (normalised by SenderAddressNormalizer) to a member of
// the workspace, so texts from that address are answered as that member's conversation. Links
// live in "sender-links.json" in the application-support folder.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/messaging/messaging_json_file.h"

namespace velnor {

struct SenderLink {
    enum class Status { pendingVerification, verified };

    Uuid id;
    std::string address;  // normalised
    std::string memberUserID;
    std::string displayName;
    Status status = Status::pendingVerification;
    // A pending link carries the hash of its code and the code's expiry; a verified one neither.
    std::optional<std::string> verificationCodeHash;
    std::optional<Timestamp> verificationExpiresAt;
    bool greetingSent = false;
    Timestamp createdAt;

    bool operator==(const SenderLink&) const = default;
};

constexpr auto enumNames(SenderLink::Status) {
    return std::array{std::pair{SenderLink::Status::pendingVerification, "pendingVerification"},
                      std::pair{SenderLink::Status::verified, "verified"}};
}

// The stored form. Reading: a missing "id" is a new random UUID, a missing "status" is pending,
// a missing "greetingSent" false, a missing "createdAt" `readAt`; a missing address, member or
// name, or an unknown status, fails the record (and so the file).
Json writeSenderLinkJson(const SenderLink& link);
SenderLink decodeSenderLink(const JsonValue& record, Timestamp readAt);
std::vector<SenderLink> decodeSenderLinks(std::string_view text, Timestamp readAt);

// Where links are kept. No operation fails towards the caller; stored order is kept.
class SenderLinkStoring {
  public:
    using Change = std::function<bool(std::vector<SenderLink>&)>;

    virtual ~SenderLinkStoring() = default;
    virtual std::vector<SenderLink> loadLinks() = 0;
    virtual void saveLinks(const std::vector<SenderLink>& links) = 0;
    // Load, change and save as one step under the store's lock; `change` answers whether to
    // save. Two changes made at once through any store over the same file are both kept.
    virtual void updateLinks(const Change& change) = 0;
};

class InMemorySenderLinkStore final : public SenderLinkStoring {
  public:
    explicit InMemorySenderLinkStore(std::vector<SenderLink> links = {});

    std::vector<SenderLink> loadLinks() override;
    void saveLinks(const std::vector<SenderLink>& links) override;
    void updateLinks(const Change& change) override;

  private:
    std::mutex mutex_;
    std::vector<SenderLink> links_;
};

class JSONFileSenderLinkStore final : public SenderLinkStoring {
  public:
    static constexpr std::string_view kFileName = "sender-links.json";

    // `clock` stamps links stored without "createdAt" as they are read.
    explicit JSONFileSenderLinkStore(const std::filesystem::path& fileURL,
                                     const Clock& clock = SystemClock::shared());

    // "sender-links.json" in the application-support folder; nothing without one.
    static std::optional<std::filesystem::path> defaultURL();

    const std::filesystem::path& fileURL() const { return file_->path(); }

    std::vector<SenderLink> loadLinks() override;
    void saveLinks(const std::vector<SenderLink>& links) override;
    void updateLinks(const Change& change) override;

  private:
    std::shared_ptr<MessagingJsonFile> file_;
    const Clock& clock_;
};

std::string encodeSenderLinks(const std::vector<SenderLink>& links);

// The file store at its default place; an in-memory store (and a warning) without an
// application-support folder.
std::shared_ptr<SenderLinkStoring> makeDefaultSenderLinkStore();

enum class SenderLinkErrorKind { codeSendFailed };

constexpr auto enumNames(SenderLinkErrorKind) {
    return std::array{std::pair{SenderLinkErrorKind::codeSendFailed, "codeSendFailed"}};
}

class SenderLinkError : public Error {
  public:
    static SenderLinkError codeSendFailed();
    SenderLinkErrorKind kind() const noexcept { return kind_; }
    bool operator==(const SenderLinkError& other) const noexcept { return kind_ == other.kind_; }

  private:
    explicit SenderLinkError(SenderLinkErrorKind kind);
    SenderLinkErrorKind kind_;
};

// Links an address by code: text it a one-time code, then confirm the code. Every change is one
// load-change-save step of the store, so interleaved operations never lose each other.
class SenderLinkManager {
  public:
    static constexpr std::chrono::seconds defaultCodeTTL{600};

    struct Dependencies {
        std::shared_ptr<SenderLinkStoring> store;
        std::shared_ptr<MessagingChannel> channel;  // the codes go out through it
        std::function<std::string()> makeCode;
        const Clock& clock;
        std::chrono::seconds codeTTL = defaultCodeTTL;
    };

    explicit SenderLinkManager(Dependencies dependencies);

    // Lower-case hex SHA-256 of address, ":" and code (the code exactly as given).
    static std::string codeHash(std::string_view address, std::string_view code);

    // Texts a new code to `address` as given and stores a pending link for its normalised form,
    // replacing any earlier link of that address. Throws SenderLinkError::codeSendFailed (the
    // store untouched) when the text cannot be sent, a send ended by `stop` included.
    SenderLink beginLink(const std::string& address, const std::string& memberUserID,
                         const std::string& displayName, std::stop_token stop);
    // True when `code` verified the address's pending link before its expiry.
    bool confirmLink(std::string_view address, std::string_view code);
    // The first verified link of the address.
    std::optional<SenderLink> verifiedLink(std::string_view address) const;
    // Marks the greeting as sent on the address's first verified link.
    void markGreetingSent(std::string_view address);

  private:
    Dependencies deps_;
};

}  // namespace velnor
