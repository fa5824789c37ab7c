#include "core/services/messaging/inbound_sender_directory.h"

#include "core/platform/text/text.h"
#include "core/services/messaging/sender_address_normalizer.h"

namespace velnor {

InboundSenderDirectory::InboundSenderDirectory(std::shared_ptr<SenderLinkStoring> linkStore,
                                               const Environment& environment)
    : linkStore_(std::move(linkStore)) {
    if (const auto it = environment.find(std::string(environmentKey)); it != environment.end())
        byAddress_ = parseLinks(it->second);
}

InboundSenderDirectory::InboundSenderDirectory(
    const std::map<std::string, InboundSenderIdentity>& links) {
    for (const auto& [address, identity] : links)
        byAddress_[SenderAddressNormalizer::normalize(address)] = identity;
}

std::optional<InboundSenderDirectory> InboundSenderDirectory::resolve(
    const Environment& environment) {
    const auto it = environment.find(std::string(environmentKey));
    if (it == environment.end())
        return std::nullopt;
    auto links = parseLinks(it->second);
    if (links.empty())
        return std::nullopt;
    return InboundSenderDirectory(links);
}

std::map<std::string, InboundSenderIdentity> InboundSenderDirectory::parseLinks(
    std::string_view value) {
    std::map<std::string, InboundSenderIdentity> links;
    while (!value.empty()) {
        const auto end = value.find(';');
        std::string_view entry = value.substr(0, end);
        value = end == std::string_view::npos ? std::string_view() : value.substr(end + 1);
        // A leading "=" is skipped, as an empty piece of the split.
        while (!entry.empty() && entry.front() == '=')
            entry.remove_prefix(1);
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string address = text::trimmed(entry.substr(0, equals));
        std::string name = text::trimmed(entry.substr(equals + 1));
        if (address.empty() || name.empty())
            continue;
        // The key first: the right side of an assignment is evaluated before the left.
        std::string key = SenderAddressNormalizer::normalize(address);
        links[std::move(key)] = InboundSenderIdentity{std::move(address), std::move(name), false};
    }
    return links;
}

std::optional<InboundSenderIdentity> InboundSenderDirectory::resolve(const std::string& address) {
    const std::string key = SenderAddressNormalizer::normalize(address);
    if (linkStore_) {
        // The first stored link of the address decides: while it waits for its code, the
        // address is nobody, whatever the environment links say.
        for (const auto& link : linkStore_->loadLinks()) {
            if (link.address != key)
                continue;
            if (link.status != SenderLink::Status::verified)
                return std::nullopt;
            return InboundSenderIdentity{link.memberUserID, link.displayName, !link.greetingSent};
        }
    }
    const auto it = byAddress_.find(key);
    return it == byAddress_.end() ? std::nullopt : std::optional(it->second);
}

void InboundSenderDirectory::markGreetingSent(const std::string& address) {
    if (!linkStore_)
        return;
    const std::string key = SenderAddressNormalizer::normalize(address);
    linkStore_->updateLinks([&key](std::vector<SenderLink>& links) {
        for (auto& link : links)
            if (link.address == key && link.status == SenderLink::Status::verified) {
                if (link.greetingSent)
                    return false;
                link.greetingSent = true;
                return true;
            }
        return false;
    });
}

bool InboundSenderDirectory::hasAnyLinks() const {
    return !byAddress_.empty() || (linkStore_ && !linkStore_->loadLinks().empty());
}

std::vector<std::pair<std::string, std::string>> InboundSenderDirectory::allLinks() const {
    std::map<std::string, std::string> merged;
    for (const auto& [address, identity] : byAddress_)
        merged[address] = identity.displayName;
    if (linkStore_)
        for (const auto& link : linkStore_->loadLinks())
            if (link.status == SenderLink::Status::verified)
                merged[SenderAddressNormalizer::normalize(link.address)] = link.displayName;
    return {merged.begin(), merged.end()};
}

}  // namespace velnor
