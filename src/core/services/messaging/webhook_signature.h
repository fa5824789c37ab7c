#pragma once

// The credential of the inbound webhook. The bridge signs every request with the webhook secret
// both ends hold (VELNOR_INBOUND_WEBHOOK_SECRET, never the bearer token the bridge is called
// with, which leaves this machine on every reply): X-Velnor-Timestamp carries whole seconds since
// 1970-01-01T00:00:00Z in decimal, X-Velnor-Signature the hex HMAC-SHA256 of the timestamp, ".",
// and the raw body. Without it any local process or web page could post as any linked sender.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>

#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/symmetric_key.h"
#include "core/platform/storage/file_system.h"

namespace velnor {

class WebhookSignatureVerifier {
  public:
    static constexpr std::string_view timestampHeader = "X-Velnor-Timestamp";
    static constexpr std::string_view signatureHeader = "X-Velnor-Signature";
    // On the answer: hex HMAC-SHA256 with the same secret over "answer.", the request's
    // X-Velnor-Signature as sent, ".", the status in decimal, "." and the answer's body. Only the
    // holder of the secret can make it, so a bridge that checks it can tell the app from a
    // program that took the port first. The prefix keeps it from ever being a request signature.
    static constexpr std::string_view answerSignatureHeader = "X-Velnor-Answer-Signature";
    // How far a timestamp may be from now; a signature is remembered as long as it could pass.
    static constexpr std::chrono::seconds tolerance{300};
    // Beyond this many remembered signatures new ones are refused rather than old ones forgotten,
    // so a flood can never reopen the door to a replay.
    static constexpr std::size_t defaultMaxRemembered = 1'000'000;

    // `unrecorded`: valid and new, but it could not be written to the file kept across restarts,
    // so it is not accepted (it would pass again after one).
    enum class Verdict { accepted, missing, stale, badSignature, replayed, overloaded, unrecorded };

    // `secret` must not be empty.
    WebhookSignatureVerifier(SecretBytes secret, const Clock& clock,
                             std::size_t maxRemembered = defaultMaxRemembered);

    ~WebhookSignatureVerifier();
    WebhookSignatureVerifier(const WebhookSignatureVerifier&) = delete;
    WebhookSignatureVerifier& operator=(const WebhookSignatureVerifier&) = delete;

    // Keeps the signatures it accepts in `file` as well (mode 0600, one "<until> <hex>" line
    // each), and takes back those of an earlier run that could still pass, so a captured
    // request cannot be replayed after a restart. The file is pruned to them now; a last line
    // without its line break was cut short and is dropped. Call once, before the first
    // verify(). Throws FileError when the file cannot be read or written. A signature whose line
    // cannot be written whole is not accepted.
    void keepAcrossRestarts(const std::filesystem::path& file,
                            FileSystem& fileSystem = FileSystem::real());

    // Checks the headers against the body; only a valid signature not seen before is accepted,
    // and it is then remembered until its timestamp could no longer pass.
    Verdict verify(std::optional<std::string_view> timestamp,
                   std::optional<std::string_view> signature, std::string_view body);

    // The signature the bridge sends: lower-case hex.
    static std::string sign(ByteView secret, std::string_view timestamp, std::string_view body);
    // The answer's proof (answerSignatureHeader), lower-case hex.
    static std::string signAnswer(ByteView secret, std::string_view requestSignature, int status,
                                  std::string_view body);
    std::string signAnswer(std::string_view requestSignature, int status,
                           std::string_view body) const {
        return signAnswer(secret_.bytes(), requestSignature, status, body);
    }

    // Whether whoever receives `bearerToken` as the bridge does could sign requests this secret
    // accepts. Both are compared as they are used: the token as an HTTP server may read it from
    // the Authorization header (any white space, line break, no-break space or byte-order mark
    // around a field value dropped, as the more generous trims do), the secret as HMAC-SHA256
    // keys with it (a key shorter than the hash's 64-byte block is padded with zero bytes, a
    // longer one replaced by its digest, so keys that differ only there sign alike). A token
    // that holds anywhere the secret, or the digest that keys in place of a long one, counts as
    // signing like it.
    static bool signsLike(std::string_view bearerToken, ByteView secret);

  private:
    // The memory is split by digest, each part under its own lock, so concurrent requests rarely
    // wait for each other; the cap counts all parts together.
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_set<std::string> seen;
        std::multimap<std::int64_t, std::string> seenUntil;  // seconds since 1970 -> digest bytes
    };

    // Forgets what could no longer pass at `now`; the caller holds the shard's lock.
    void expire(Shard& shard, std::int64_t now);
    // Takes one place of the cap; false when it is full.
    bool takePlace();
    // Adds a signature to the memory; the caller holds the shard's lock and a place.
    void remember(Shard& shard, std::string key, std::int64_t until);
    // Takes back one remembered signature and its place; the caller holds the shard's lock.
    void forget(Shard& shard, const std::string& key, std::int64_t until);
    // Appends one line whole; false (logged) when the disk did not take all of it, and then the
    // file ends where it did before.
    bool writeLine(const std::string& line);

    SecretBytes secret_;
    const Clock& clock_;
    std::size_t maxRemembered_;
    std::array<Shard, kShards> shards_;
    std::atomic<std::size_t> remembered_{0};
    // The file accepted signatures are appended to (-1: none) and where its last whole line
    // ends, under `journalMutex_`: lines are written one at a time at that end.
    std::mutex journalMutex_;
    int journal_ = -1;
    std::filesystem::path journalPath_;
    FileSystem* fileSystem_ = &FileSystem::real();
    off_t journalEnd_ = 0;
    bool journalFailing_ = false;  // logged once per run of failed writes
};

}  // namespace velnor
