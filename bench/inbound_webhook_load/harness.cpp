// The inbound webhook under load: the real listener, handler and router on 127.0.0.1, over
// in-memory stores (or the file stores with --stores file), a runner that answers at once and a
// channel that only counts. It writes the pre-signed, distinct requests the wrk script sends, one
// file per wrk thread, touches <folder>/ready once it listens, and on SIGINT or SIGTERM prints how
// many texts were routed and whether any was routed twice. run.sh drives it.

#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/foundation/log.h"
#include "core/platform/concurrency/clock.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/inbound_sender_directory.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/inbound_webhook_handler.h"
#include "workspace/services/inbound_webhook_receiver.h"

namespace {

using namespace velnor;

constexpr std::string_view kSecret = "load-bench-bridge-secret";
constexpr int kSenders = 64;

struct Arguments {
    std::uint16_t port = 18788;
    bool fileStores = false;
    std::size_t requests = 2'400'000;
    int threads = 4;
    int maxTurns = 100;
    std::filesystem::path folder;
};

Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--port")
            a.port = static_cast<std::uint16_t>(std::stoi(value));
        else if (key == "--stores")
            a.fileStores = value == "file";
        else if (key == "--requests")
            a.requests = std::stoull(value);
        else if (key == "--threads")
            a.threads = std::stoi(value);
        else if (key == "--max-turns")
            a.maxTurns = std::stoi(value);
        else if (key == "--folder")
            a.folder = value;
    }
    if (a.folder.empty()) {
        std::fprintf(stderr,
                     "usage: harness --folder DIR [--port N] [--stores memory|file] "
                     "[--requests N] [--threads N] [--max-turns N]\n");
        std::exit(2);
    }
    return a;
}

std::string sender(std::size_t n) {
    return "+1555000" + std::to_string(1000 + n % kSenders);
}

// The runner of a model that answers at once; it counts every text routed to it. The counts are
// split by text over shards with a lock each, so the count itself never queues the requests.
class CountingRunner final : public InboundAgentRunning {
  public:
    // Room for every request up front: a rehash under a lock would stall the routes it counts.
    explicit CountingRunner(std::size_t expected) {
        for (auto& shard : shards_)
            shard.routed.reserve(expected / kShards + expected / (4 * kShards) + 16);
    }
    InboundAgentReply reply(const std::string& text, std::shared_ptr<const AgentChannelContext>,
                            const InboundTurn&, std::stop_token) override {
        auto& shard = shards_[std::hash<std::string>{}(text) % kShards];
        std::lock_guard lock(shard.mutex);
        ++shard.routed[text];
        return {"ok", "Soline"};
    }
    void report() {
        std::size_t total = 0, distinct = 0, duplicates = 0;
        for (auto& shard : shards_) {
            std::lock_guard lock(shard.mutex);
            distinct += shard.routed.size();
            for (const auto& [text, count] : shard.routed) {
                total += count;
                duplicates += count > 1 ? count - 1 : 0;
            }
        }
        std::printf("ROUTED total=%zu distinct=%zu duplicates=%zu\n", total, distinct, duplicates);
        std::fflush(stdout);
    }

  private:
    static constexpr std::size_t kShards = 64;
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::size_t> routed;
    };
    std::array<Shard, kShards> shards_;
};

class CountingChannel final : public MessagingChannel {
  public:
    std::string_view id() const override { return "imessage"; }
    std::string_view displayName() const override { return "iMessage"; }
    std::optional<AvailabilityReason> unavailableReason() const override { return std::nullopt; }
    MessagingReceipt send(const std::string&, const std::string&, std::stop_token) override {
        sent_.fetch_add(1, std::memory_order_relaxed);
        return MessagingReceipt{std::nullopt, "imessage", SystemClock::shared().now()};
    }

  private:
    std::atomic<std::size_t> sent_{0};
};

void writeRequests(const Arguments& a) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string stamp = std::to_string(now);
    const std::size_t perThread = a.requests / static_cast<std::size_t>(a.threads);
    std::size_t n = 0;
    for (int t = 1; t <= a.threads; ++t) {
        std::ofstream out(a.folder / ("requests-" + std::to_string(t) + ".tsv"));
        for (std::size_t i = 0; i < perThread; ++i, ++n) {
            const std::string body = R"({"from":")" + sender(n) + R"(","text":"load )" +
                                     std::to_string(n) + R"(","chatId":"chat-)" +
                                     std::to_string(n % kSenders) + R"("})";
            out << stamp << '\t' << WebhookSignatureVerifier::sign(asBytes(kSecret), stamp, body)
                << '\t' << body << '\n';
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments a = parse(argc, argv);
    log::setSink([](const log::Record&) {});
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread made below inherits it

    writeRequests(a);

    std::string linkList;
    for (int s = 0; s < kSenders; ++s)
        linkList += sender(static_cast<std::size_t>(s)) + "=Load " + std::to_string(s) + ";";
    auto runner = std::make_shared<CountingRunner>(a.requests);
    InboundMessageRouter router;
    router.resolver = std::make_shared<InboundSenderDirectory>(
        InboundSenderDirectory::resolve({{"VELNOR_INBOUND_SENDER_LINKS", linkList}}).value());
    router.runner = runner;
    router.channel = std::make_shared<CountingChannel>();
    if (a.fileStores) {
        router.threads =
            JSONFileInboundThreadStore::open(a.folder / "inbound-threads.json", a.maxTurns);
        router.log = std::make_shared<JSONFileIMessageSendLog>(a.folder / "imessage-send-log.json");
    } else {
        router.threads = std::make_shared<InMemoryInboundThreadStore>(a.maxTurns);
        router.log = std::make_shared<InMemoryIMessageSendLog>();
    }
    auto verifier = std::make_shared<WebhookSignatureVerifier>(
        SecretBytes(asBytes(kSecret)), SystemClock::shared(), a.requests + 1);
    // As the application does: every accepted signature is kept on disk too.
    verifier->keepAcrossRestarts(a.folder / "inbound-webhook-signatures.log");
    auto handler = std::make_shared<InboundWebhookHandler>(router, verifier);
    // Answers other than 200 from the handler; wrk's non-2xx beyond these came from the listener.
    // The wrk script asks for "/requests-exhausted" once its thread's pool is used up.
    std::atomic<std::size_t> refused{0};
    std::atomic<std::size_t> exhausted{0};
    auto receiver = std::make_unique<InboundWebhookReceiver>(
        [handler, &refused, &exhausted](const InboundWebhookRequest& request,
                                        std::stop_token stop) {
            auto response = handler->handle(request, stop);
            if (response.status != 200)
                refused.fetch_add(1, std::memory_order_relaxed);
            if (request.target == "/requests-exhausted")
                exhausted.fetch_add(1, std::memory_order_relaxed);
            return response;
        },
        InboundWebhookReceiver::Options{.port = a.port});
    receiver->start();
    std::ofstream(a.folder / "ready") << receiver->port() << '\n';

    int received = 0;
    sigwait(&signals, &received);
    receiver.reset();  // every open connection ends first
    runner->report();
    std::printf("HANDLER non_200=%zu exhausted=%zu\n", refused.load(), exhausted.load());
    return 0;
}
