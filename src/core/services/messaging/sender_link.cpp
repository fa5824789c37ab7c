#include "core/services/messaging/sender_link.h"

#include <algorithm>
#include <stdexcept>

#include "core/foundation/bytes.h"
#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

Json writeSenderLinkJson(const SenderLink& link) {
    Json out{{"id", link.id.uuidString()},
             {"address", link.address},
             {"memberUserID", link.memberUserID},
             {"displayName", link.displayName},
             {"status", enumName(link.status)},
             {"greetingSent", link.greetingSent},
             {"createdAt", referenceDateSeconds(link.createdAt)}};
    if (link.verificationCodeHash)
        out["verificationCodeHash"] = *link.verificationCodeHash;
    if (link.verificationExpiresAt)
        out["verificationExpiresAt"] = referenceDateSeconds(*link.verificationExpiresAt);
    return out;
}

SenderLink decodeSenderLink(const JsonValue& record, Timestamp readAt) {
    requireObject(record);
    SenderLink link;
    link.id = optional<Uuid>(record, "id").value_or(Uuid::random());
    link.address = required<std::string>(record, "address");
    link.memberUserID = required<std::string>(record, "memberUserID");
    link.displayName = required<std::string>(record, "displayName");
    link.status = optional<SenderLink::Status>(record, "status")
                      .value_or(SenderLink::Status::pendingVerification);
    link.verificationCodeHash = optional<std::string>(record, "verificationCodeHash");
    link.verificationExpiresAt = optionalReferenceDate(record, "verificationExpiresAt");
    link.greetingSent = optional<bool>(record, "greetingSent").value_or(false);
    link.createdAt = optionalReferenceDate(record, "createdAt").value_or(readAt);
    return link;
}

std::vector<SenderLink> decodeSenderLinks(std::string_view text, Timestamp readAt) {
    const JsonDocument document = JsonDocument::parse(text);
    const JsonValue root = document.root();
    if (!root.isArray())
        throw DecodingError("expected an array");
    std::vector<SenderLink> out;
    out.reserve(root.size());
    for (const JsonValue element : root)
        out.push_back(decodeSenderLink(element, readAt));
    return out;
}

std::string encodeSenderLinks(const std::vector<SenderLink>& links) {
    return encodeJsonList(links, writeSenderLinkJson);
}

std::shared_ptr<SenderLinkStoring> makeDefaultSenderLinkStore() {
    if (const auto path = JSONFileSenderLinkStore::defaultURL())
        return std::make_shared<JSONFileSenderLinkStore>(*path);
    log::warning("messaging", "no application-support folder; sender links stay in memory");
    return std::make_shared<InMemorySenderLinkStore>();
}

InMemorySenderLinkStore::InMemorySenderLinkStore(std::vector<SenderLink> links)
    : links_(std::move(links)) {}

std::vector<SenderLink> InMemorySenderLinkStore::loadLinks() {
    std::lock_guard guard(mutex_);
    return links_;
}

void InMemorySenderLinkStore::saveLinks(const std::vector<SenderLink>& links) {
    std::lock_guard guard(mutex_);
    links_ = links;
}

void InMemorySenderLinkStore::updateLinks(const Change& change) {
    std::lock_guard guard(mutex_);
    auto links = links_;
    if (change(links))
        links_ = std::move(links);
}

JSONFileSenderLinkStore::JSONFileSenderLinkStore(const std::filesystem::path& fileURL,
                                                 const Clock& clock)
    : file_(MessagingJsonFile::at(fileURL)), clock_(clock) {}

std::optional<std::filesystem::path> JSONFileSenderLinkStore::defaultURL() {
    return messagingFilePath(kFileName);
}

std::vector<SenderLink> JSONFileSenderLinkStore::loadLinks() {
    const Timestamp readAt = clock_.now();
    return file_->load<SenderLink>(
        [readAt](const JsonValue& record) { return decodeSenderLink(record, readAt); });
}

void JSONFileSenderLinkStore::saveLinks(const std::vector<SenderLink>& links) {
    file_->save(encodeSenderLinks(links));
}

void JSONFileSenderLinkStore::updateLinks(const Change& change) {
    const Timestamp readAt = clock_.now();
    file_->update<SenderLink>(
        [readAt](const JsonValue& record) { return decodeSenderLink(record, readAt); }, change,
        encodeSenderLinks);
}

SenderLinkError::SenderLinkError(SenderLinkErrorKind kind)
    : Error(std::string(enumName(kind)), "The linking code could not be sent."), kind_(kind) {}

SenderLinkError SenderLinkError::codeSendFailed() {
    return SenderLinkError(SenderLinkErrorKind::codeSendFailed);
}

SenderLinkManager::SenderLinkManager(Dependencies dependencies) : deps_(std::move(dependencies)) {
    if (!deps_.store || !deps_.channel || !deps_.makeCode)
        throw std::invalid_argument("SenderLinkManager needs a store, a channel and a code maker");
}

std::string SenderLinkManager::codeHash(std::string_view address, std::string_view code) {
    std::string input(address);
    input += ':';
    input += code;
    const auto digest = sha256(asBytes(input));
    return hexEncode(ByteView(digest.data(), digest.size()));
}

SenderLink SenderLinkManager::beginLink(const std::string& address, const std::string& memberUserID,
                                        const std::string& displayName, std::stop_token stop) {
    const std::string normalised = SenderAddressNormalizer::normalize(address);
    const std::string code = deps_.makeCode();
    SenderLink link;
    link.id = Uuid::random();
    link.address = normalised;
    link.memberUserID = memberUserID;
    link.displayName = displayName;
    link.status = SenderLink::Status::pendingVerification;
    link.verificationCodeHash = codeHash(normalised, code);
    link.verificationExpiresAt = deps_.clock.now() + deps_.codeTTL;
    link.greetingSent = false;
    link.createdAt = deps_.clock.now();

    // The sentence always says ten minutes, whatever the code's lifetime is set to.
    const std::string body = "Your Velnor linking code is " + code + ". It expires in 10 minutes.";
    try {
        deps_.channel->send(address, body, stop);
    } catch (const std::exception& e) {
        log::info("messaging", "a linking code could not be sent: {}", e.what());
        throw SenderLinkError::codeSendFailed();
    }

    deps_.store->updateLinks([&](std::vector<SenderLink>& links) {
        std::erase_if(links, [&](const SenderLink& l) { return l.address == normalised; });
        links.push_back(link);
        return true;
    });
    return link;
}

bool SenderLinkManager::confirmLink(std::string_view address, std::string_view code) {
    const std::string normalised = SenderAddressNormalizer::normalize(address);
    const std::string hash = codeHash(normalised, code);
    const Timestamp now = deps_.clock.now();
    bool confirmed = false;
    deps_.store->updateLinks([&](std::vector<SenderLink>& links) {
        auto it = std::find_if(links.begin(), links.end(),
                               [&](const SenderLink& l) { return l.address == normalised; });
        if (it == links.end() || it->status != SenderLink::Status::pendingVerification ||
            !it->verificationExpiresAt || !(now < *it->verificationExpiresAt) ||
            it->verificationCodeHash != hash)
            return false;
        it->status = SenderLink::Status::verified;
        it->verificationCodeHash.reset();
        it->verificationExpiresAt.reset();
        confirmed = true;
        return true;
    });
    return confirmed;
}

std::optional<SenderLink> SenderLinkManager::verifiedLink(std::string_view address) const {
    const std::string normalised = SenderAddressNormalizer::normalize(address);
    for (auto& link : deps_.store->loadLinks())
        if (link.address == normalised && link.status == SenderLink::Status::verified)
            return link;
    return std::nullopt;
}

void SenderLinkManager::markGreetingSent(std::string_view address) {
    const std::string normalised = SenderAddressNormalizer::normalize(address);
    deps_.store->updateLinks([&](std::vector<SenderLink>& links) {
        for (auto& link : links)
            if (link.address == normalised && link.status == SenderLink::Status::verified) {
                link.greetingSent = true;
                return true;
            }
        return false;
    });
}

}  // namespace velnor
