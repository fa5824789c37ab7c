#include "core/services/messaging/webhook_signature.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/foundation/log.h"
#include "core/platform/crypto/byte_encoding.h"
#include "core/platform/crypto/sha256.h"
#include "core/platform/storage/atomic_file.h"

namespace velnor {

namespace {

std::optional<std::int64_t> parseSeconds(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

Bytes signedMessage(std::string_view timestamp, std::string_view body) {
    Bytes message;
    message.reserve(timestamp.size() + 1 + body.size());
    const auto append = [&](std::string_view part) {
        const auto bytes = asBytes(part);
        message.insert(message.end(), bytes.begin(), bytes.end());
    };
    append(timestamp);
    append(".");
    append(body);
    return message;
}

}  // namespace

WebhookSignatureVerifier::WebhookSignatureVerifier(SecretBytes secret, const Clock& clock,
                                                   std::size_t maxRemembered)
    : secret_(std::move(secret)), clock_(clock), maxRemembered_(maxRemembered) {
    // Room for every signature it may remember (digests spread evenly over the shards), so a
    // growing set never stops requests behind its lock while it rehashes.
    for (auto& shard : shards_)
        shard.seen.reserve(maxRemembered_ / kShards + maxRemembered_ / (4 * kShards) + 16);
}

WebhookSignatureVerifier::~WebhookSignatureVerifier() {
    if (journal_ >= 0)
        ::close(journal_);
}

void WebhookSignatureVerifier::remember(Shard& shard, std::string key, std::int64_t until) {
    shard.seen.insert(key);
    shard.seenUntil.emplace(until, std::move(key));
}

void WebhookSignatureVerifier::keepAcrossRestarts(const std::filesystem::path& file) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    std::string kept;
    if (const auto text = readFileIfPresent(file)) {
        std::string_view rest = *text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const auto space = line.find(' ');
            if (space == std::string_view::npos)
                continue;
            const auto until = parseSeconds(line.substr(0, space));
            const auto code = hexDecode(line.substr(space + 1));
            // Damaged lines are skipped; what could no longer pass is dropped.
            if (!until || !code || code->size() != 32 || *until < now)
                continue;
            std::string key(code->begin(), code->end());
            Shard& shard = shards_[static_cast<std::uint8_t>(key[0]) % kShards];
            if (shard.seen.contains(key) || !takePlace())
                continue;
            remember(shard, std::move(key), *until);
            kept.append(line).push_back('\n');
        }
    }
    createPrivateDirectories(file.parent_path());
    writeFileAtomically(file, asBytes(kept), 0600);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        throw FileError(FileErrorKind::write, file, std::string("open: ") + std::strerror(errno));
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = fd;
}

void WebhookSignatureVerifier::expire(Shard& shard, std::int64_t now) {
    while (!shard.seenUntil.empty() && shard.seenUntil.begin()->first < now) {
        shard.seen.erase(shard.seenUntil.begin()->second);
        shard.seenUntil.erase(shard.seenUntil.begin());
        remembered_.fetch_sub(1);
    }
}

bool WebhookSignatureVerifier::takePlace() {
    auto count = remembered_.load();
    while (count < maxRemembered_)
        if (remembered_.compare_exchange_weak(count, count + 1))
            return true;
    return false;
}

std::string WebhookSignatureVerifier::sign(ByteView secret, std::string_view timestamp,
                                           std::string_view body) {
    return hexEncode(hmacSha256(secret, signedMessage(timestamp, body)));
}

WebhookSignatureVerifier::Verdict WebhookSignatureVerifier::verify(
    std::optional<std::string_view> timestamp, std::optional<std::string_view> signature,
    std::string_view body) {
    if (!timestamp || !signature)
        return Verdict::missing;
    const auto seconds = parseSeconds(*timestamp);
    const auto code = signature->size() == 64 ? hexDecode(*signature) : std::nullopt;
    if (!seconds || !code)
        return Verdict::badSignature;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    if (*seconds < now - tolerance.count() || *seconds > now + tolerance.count())
        return Verdict::stale;
    // Constant-time comparison: the answer says nothing about where a guess went wrong.
    if (secret_.empty() ||
        !isValidHmacSha256(secret_.bytes(), signedMessage(*timestamp, body), *code))
        return Verdict::badSignature;

    std::string key(code->begin(), code->end());
    Shard& shard = shards_[static_cast<std::uint8_t>(key[0]) % kShards];
    std::unique_lock lock(shard.mutex);
    expire(shard, now);
    if (shard.seen.contains(key))
        return Verdict::replayed;
    if (!takePlace()) {
        // Full: other shards may hold signatures that could no longer pass. One lock at a time,
        // so two full shards never wait for each other.
        lock.unlock();
        for (auto& other : shards_) {
            std::lock_guard sweep(other.mutex);
            expire(other, now);
        }
        lock.lock();
        if (shard.seen.contains(key))
            return Verdict::replayed;
        if (!takePlace())
            return Verdict::overloaded;
    }
    const std::int64_t until = *seconds + tolerance.count();
    std::string line;
    if (journal_ >= 0)
        line = std::to_string(until) + " " + hexEncode(asBytes(key)) + "\n";
    // Remembered before the lock is let go, so the same signature is refused from now on; the
    // line is written before the request goes on, so it is refused after a restart too, without
    // holding up the shard's other requests while the disk is slow.
    remember(shard, std::move(key), until);
    lock.unlock();
    // One append per line: concurrent writers never interleave inside a line.
    if (!line.empty() &&
        ::write(journal_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) &&
        !journalFailed_.exchange(true))
        log::error("inbound", "accepted webhook signatures are no longer kept on disk ({})",
                   std::strerror(errno));
    return Verdict::accepted;
}

}  // namespace velnor
