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
#include <unordered_set>

#include "core/platform/concurrency/clock.h"
#include "core/platform/crypto/symmetric_key.h"

namespace velnor {

class WebhookSignatureVerifier {
  public:
    static constexpr std::string_view timestampHeader = "X-Velnor-Timestamp";
    static constexpr std::string_view signatureHeader = "X-Velnor-Signature";
    // How far a timestamp may be from now; a signature is remembered as long as it could pass.
    static constexpr std::chrono::seconds tolerance{300};
    // Beyond this many remembered signatures new ones are refused rather than old ones forgotten,
    // so a flood can never reopen the door to a replay.
    static constexpr std::size_t defaultMaxRemembered = 1'000'000;

    enum class Verdict { accepted, missing, stale, badSignature, replayed, overloaded };

    // `secret` must not be empty.
    WebhookSignatureVerifier(SecretBytes secret, const Clock& clock,
                             std::size_t maxRemembered = defaultMaxRemembered);

    ~WebhookSignatureVerifier();
    WebhookSignatureVerifier(const WebhookSignatureVerifier&) = delete;
    WebhookSignatureVerifier& operator=(const WebhookSignatureVerifier&) = delete;

    // Keeps the signatures it accepts in `file` as well (mode 0600, one "<until> <hex>" line
    // each), and takes back those of an earlier run that could still pass, so a captured
    // request cannot be replayed after a restart. The file is pruned to them now. Call once,
    // before the first verify(). Throws FileError when the file cannot be read or written.
    void keepAcrossRestarts(const std::filesystem::path& file);

    // Checks the headers against the body; only a valid signature not seen before is accepted,
    // and it is then remembered until its timestamp could no longer pass.
    Verdict verify(std::optional<std::string_view> timestamp,
                   std::optional<std::string_view> signature, std::string_view body);

    // The signature the bridge sends: lower-case hex.
    static std::string sign(ByteView secret, std::string_view timestamp, std::string_view body);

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

    SecretBytes secret_;
    const Clock& clock_;
    std::size_t maxRemembered_;
    std::array<Shard, kShards> shards_;
    std::atomic<std::size_t> remembered_{0};
    int journal_ = -1;  // the file accepted signatures are appended to; -1: none
    std::atomic<bool> journalFailed_{false};
};

}  // namespace velnor
