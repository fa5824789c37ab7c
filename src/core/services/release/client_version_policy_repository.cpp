#include "core/services/release/client_version_policy_repository.h"

#include <array>
#include <cstdlib>
#include <span>
#include <thread>

#include "core/foundation/error.h"
#include "core/platform/http/http_transport.h"
#include "core/platform/http/url.h"
#include "core/platform/json/json_support.h"
#include "core/platform/text/ascii.h"

namespace velnor {
namespace {

using Code = ClientVersionPolicyErrorCode;

[[noreturn]] void fail(Code code) {
    throw ClientVersionPolicyError(code);
}

bool isUsable(const SupabaseConfig& config) {
    if (config.anonKey.empty() || !config.url.starts_with("https:"))
        return false;
    const auto url = Url::parse(config.url);
    return url && url->scheme == "https" && url->host && !url->host->empty();
}

// The media type of a Content-Type value: before any parameter, trimmed, lower-cased.
std::string mediaType(const std::optional<std::string>& contentType) {
    if (!contentType)
        return {};
    std::string_view type = *contentType;
    type = type.substr(0, type.find(';'));
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = type.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    type = type.substr(first, type.find_last_not_of(space) - first + 1);
    return text::asciiLowercased(type);
}

// The announced length, when there is a readable one.
std::optional<std::uint64_t> announcedLength(const HttpHeaders& headers) {
    const auto value = headers.value("Content-Length");
    if (!value || value->empty())
        return std::nullopt;
    std::uint64_t length = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (length > (UINT64_MAX - 9) / 10)
            return UINT64_MAX;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return length;
}

}  // namespace

ClientVersionPolicyRepository::ClientVersionPolicyRepository(SupabaseConfig config,
                                                             std::shared_ptr<HttpTransport> http,
                                                             Sleeper& sleeper)
    : config_(std::move(config)), http_(std::move(http)), sleeper_(&sleeper) {}

ClientVersionPolicy ClientVersionPolicyRepository::fetchPolicy(ClientVersionPlatform platform,
                                                               std::stop_token stop) const {
    if (!isUsable(config_) || !http_)
        fail(Code::invalidResponse);

    HttpRequest request;
    request.method = "POST";
    request.url = appendingPathComponent(config_.url, rpcPath);
    request.headers = {{"Accept", "application/json"},
                       {"Content-Type", "application/json"},
                       {"Cache-Control", "no-store"},
                       {"Pragma", "no-cache"},
                       {"apikey", config_.anonKey}};
    request.body = Json{{"p_platform", std::string(enumName(platform))}}.dump();
    request.timeout = timeout;
    request.followRedirects = false;
    // One byte past the cap is enough to tell an oversized body from one that fits exactly.
    request.maxResponseBytes = ClientVersionPolicy::maximumWireBytes + 1;

    constexpr std::size_t cap = ClientVersionPolicy::maximumWireBytes;
    std::string body;
    int status = 0;
    std::optional<std::string> contentType;
    // The request timeout only bounds silence; this stop source also ends the exchange as a whole
    // once the limit has passed since it began. Declared before the watchdog, which is joined
    // first.
    std::stop_source limit;
    const std::stop_callback forwardCancel(stop, [&limit] { limit.request_stop(); });
    const std::jthread watchdog([&limit, sleeper = sleeper_](std::stop_token finished) {
        try {
            sleeper->sleep(timeout, finished);
            limit.request_stop();
        } catch (const CancelledError&) {
            // The exchange ended first.
        }
    });
    try {
        const auto stream = http_->open(request, limit.get_token());
        status = stream->status();
        contentType = stream->headers().value("Content-Type");
        // Judged before a byte of the body is read: a refused answer is never decoded.
        if (status < 200 || status > 299 || mediaType(contentType) != "application/json")
            fail(Code::invalidResponse);
        if (const auto length = announcedLength(stream->headers()); length && *length > cap)
            fail(Code::invalidResponse);
        std::array<char, 4096> buffer{};
        while (const std::size_t count = stream->readSome(std::span(buffer))) {
            if (body.size() + count > cap)
                fail(Code::invalidResponse);
            body.append(buffer.data(), count);
        }
    } catch (const ClientVersionPolicyError&) {
        throw;
    } catch (const HttpError& error) {
        fail(error.kind() == HttpErrorKind::tooLarge ? Code::invalidResponse : Code::unavailable);
    } catch (const std::exception&) {
        // Cancellation and anything else below HTTP: no policy was obtained.
        fail(Code::unavailable);
    }
    return ClientVersionPolicy::decodeStrict(body, platform);
}

ClientVersionPolicy UnavailableClientVersionPolicyRepository::fetchPolicy(ClientVersionPlatform,
                                                                          std::stop_token) const {
    fail(Code::unavailable);
}

}  // namespace velnor
