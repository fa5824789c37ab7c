#include "core/services/messaging/webhook_signature.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// The 64-byte block HMAC-SHA256 actually keys with.
std::array<std::uint8_t, 64> hmacKeyBlock(ByteView key) {
    std::array<std::uint8_t, 64> block{};
    if (key.size() > block.size()) {
        const auto digest = sha256(key);
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    return block;
}

}  // namespace

bool WebhookSignatureVerifier::signsLike(std::string_view bearerToken, ByteView secret) {
    // Whatever a server's trim may drop around the value: ASCII white space and control
    // separators, and Unicode's white space, next line, no-break spaces and byte-order mark.
    static constexpr std::string_view kDropped[] = {
        " ",
        "\t",
        "\r",
        "\n",
        "\v",
        "\f",
        "\xC2\x85",
        "\xC2\xA0",
        "\xE1\x9A\x80",
        "\xE2\x80\x80",
        "\xE2\x80\x81",
        "\xE2\x80\x82",
        "\xE2\x80\x83",
        "\xE2\x80\x84",
        "\xE2\x80\x85",
        "\xE2\x80\x86",
        "\xE2\x80\x87",
        "\xE2\x80\x88",
        "\xE2\x80\x89",
        "\xE2\x80\x8A",
        "\xE2\x80\xA8",
        "\xE2\x80\xA9",
        "\xE2\x80\xAF",
        "\xE2\x81\x9F",
        "\xE3\x80\x80",
        "\xEF\xBB\xBF",
    };
    std::string_view token = bearerToken;
    for (bool trimmed = true; trimmed && !token.empty();) {
        trimmed = false;
        for (const auto dropped : kDropped) {
            if (token.starts_with(dropped)) {
                token.remove_prefix(dropped.size());
                trimmed = true;
            }
            if (token.ends_with(dropped)) {
                token.remove_suffix(dropped.size());
                trimmed = true;
            }
        }
    }
    const auto block = hmacKeyBlock(secret);
    if (constantTimeEquals(hmacKeyBlock(asBytes(token)), block))
        return true;
    // A token that holds the secret anywhere is one trim or split away from it, whatever the
    // bridge's stack drops; so is one that holds the key HMAC signs with in its place (the digest
    // of a secret longer than the block). Trailing zero bytes of either do not change how it
    // signs: HMAC pads the key with zeros.
    const auto holds = [&](std::string_view key) {
        while (!key.empty() && key.back() == '\0')
            key.remove_suffix(1);
        return !key.empty() && bearerToken.find(key) != std::string_view::npos;
    };
    const std::string_view raw(reinterpret_cast<const char*>(secret.data()), secret.size());
    const std::string_view effective(reinterpret_cast<const char*>(block.data()),
                                     std::min(secret.size(), block.size()));
    return holds(raw) || holds(effective);
}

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

void WebhookSignatureVerifier::forget(Shard& shard, const std::string& key, std::int64_t until) {
    shard.seen.erase(key);
    for (auto [it, end] = shard.seenUntil.equal_range(until); it != end; ++it)
        if (it->second == key) {
            shard.seenUntil.erase(it);
            break;
        }
    remembered_.fetch_sub(1);
}

void WebhookSignatureVerifier::keepAcrossRestarts(const std::filesystem::path& file,
                                                  FileSystem& fileSystem) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    std::string kept;
    if (const auto text = readOwnFileIfPresent(file)) {
        std::string_view rest = *text;
        // Only lines with their line break: a write cut short left the last one without it.
        for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            const std::string_view line = rest.substr(0, end);
            rest = rest.substr(end + 1);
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
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(FileErrorKind::write, file, std::string("open: ") + std::strerror(errno));
    std::lock_guard lock(journalMutex_);
    if (journal_ >= 0)
        ::close(journal_);
    journal_ = fd;
    journalPath_ = file;
    fileSystem_ = &fileSystem;
    journalEnd_ = static_cast<off_t>(kept.size());
}

bool WebhookSignatureVerifier::writeLine(const std::string& line) {
    std::lock_guard lock(journalMutex_);
    std::string failure;
    if (::lseek(journal_, journalEnd_, SEEK_SET) != journalEnd_) {
        failure = std::string("seek: ") + std::strerror(errno);
    } else {
        const ssize_t n = fileSystem_->write(journal_, line.data(), line.size());
        if (n == static_cast<ssize_t>(line.size())) {
            journalEnd_ += static_cast<off_t>(n);
            if (std::exchange(journalFailing_, false))
                log::info("inbound", "accepted webhook signatures are kept on disk again");
            return true;
        }
        failure = n < 0 ? std::string(std::strerror(errno))
                        : "only " + std::to_string(n) + " of " + std::to_string(line.size()) +
                              " bytes were written";
        // The cut line goes; if it cannot, the next line is written over it.
        if (n > 0)
            (void)::ftruncate(journal_, journalEnd_);
    }
    if (!std::exchange(journalFailing_, true))
        log::error("inbound",
                   "{} could not record an accepted webhook signature ({}); signed requests are "
                   "refused until it can",
                   journalPath_.filename().string(), failure);
    return false;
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

std::string WebhookSignatureVerifier::signAnswer(ByteView secret, std::string_view requestSignature,
                                                 int status, std::string_view body) {
    return hexEncode(hmacSha256(secret, asBytes("answer." + std::string(requestSignature) + "." +
                                                std::to_string(status) + "." + std::string(body))));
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
    // Remembered before the lock is let go, so the same signature is refused from now on; the
    // line is written before the request goes on, so it is refused after a restart too, without
    // holding up the shard's other requests while the disk is slow.
    remember(shard, key, until);
    lock.unlock();
    if (journal_ < 0 || writeLine(std::to_string(until) + " " + hexEncode(asBytes(key)) + "\n"))
        return Verdict::accepted;
    // Not on disk, it would pass again after a restart: it is not accepted, and a later
    // delivery may be, once the disk takes it.
    lock.lock();
    forget(shard, key, until);
    return Verdict::unrecorded;
}

}  // namespace velnor
