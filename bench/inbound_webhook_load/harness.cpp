// The inbound webhook under load: the real listener, handler and router on 127.0.0.1, over
// in-memory stores (or the file stores with --stores file), a runner that answers at once and a
// channel that only counts. It writes the pre-signed, distinct requests the wrk script sends, one
// file per wrk thread, touches <folder>/ready once it listens, and on SIGINT or SIGTERM prints how
// many texts were routed and whether any was routed twice. run.sh drives it. With --timings 1 it
// also prints where the handler's time went (TIMING lines): the signature check and routing, the
// wait for the send log, the wait for the thread file, and their spread among the slowest
// requests. With --disk-stalls MS (file stores), the device stalls for MS milliseconds at the
// start of every second: each flush of the send log or the thread file that falls in a stall
// ends at its end, as a busy disk holds every file's flush.

#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/foundation/log.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/storage/file_system.h"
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
    bool timings = false;
    int diskStallMs = 0;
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
        else if (key == "--timings")
            a.timings = value == "1";
        else if (key == "--disk-stalls")
            a.diskStallMs = std::stoi(value);
    }
    if (a.folder.empty()) {
        std::fprintf(stderr,
                     "usage: harness --folder DIR [--port N] [--stores memory|file] "
                     "[--requests N] [--threads N] [--max-turns N] [--timings 1] "
                     "[--disk-stalls MS]\n");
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

// The real file system, but every flush that falls in the first `stallMs` milliseconds of a
// second of the steady clock ends only when they are over.
class StallingFileSystem final : public FileSystem {
  public:
    explicit StallingFileSystem(int stallMs) : stall_(std::chrono::milliseconds(stallMs)) {}
    int syncFile(int fd) override { return stalled(FileSystem::real().syncFile(fd)); }
    int syncData(int fd) override { return stalled(FileSystem::real().syncData(fd)); }
    int writeBack(int fd, std::uint64_t offset, std::size_t size) override {
        return FileSystem::real().writeBack(fd, offset, size);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return stalled(FileSystem::real().syncFolder(folder));
    }

  private:
    int stalled(int result) const {
        const auto now = std::chrono::steady_clock::now();
        const auto second = std::chrono::floor<std::chrono::seconds>(now);
        if (now < second + stall_)
            std::this_thread::sleep_until(second + stall_);
        return result;
    }
    std::chrono::milliseconds stall_;
};

// Where one request's time in the handler went, in microseconds.
struct Timing {
    std::uint32_t startMs = 0;  // since the harness listened
    std::uint32_t total = 0;
    std::uint32_t sendLog = 0;
    std::uint32_t threadFile = 0;
};

// Collects a Timing per handled request; the stores below add their waits to the request the
// calling thread is handling.
class Timings {
  public:
    explicit Timings(std::size_t capacity) : samples_(capacity) {}

    using Clock = std::chrono::steady_clock;
    static std::uint32_t since(Clock::time_point start) {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    }

    Timing* begin() {
        const std::size_t at = next_.fetch_add(1, std::memory_order_relaxed);
        Timing* sample = at < samples_.size() ? &samples_[at] : nullptr;
        if (sample)
            sample->startMs = since(epoch_) / 1000;
        current() = sample;
        return sample;
    }
    static Timing*& current() {
        thread_local Timing* sample = nullptr;
        return sample;
    }

    void report() const {
        const std::size_t count = std::min(next_.load(), samples_.size());
        if (count == 0)
            return;
        std::vector<Timing> all(samples_.begin(), samples_.begin() + static_cast<long>(count));
        const auto other = [](const Timing& t) {
            return t.total - std::min(t.total, t.sendLog + t.threadFile);
        };
        const auto line = [&](const char* name, auto field) {
            std::vector<std::uint32_t> values;
            values.reserve(all.size());
            for (const auto& t : all)
                values.push_back(field(t));
            std::sort(values.begin(), values.end());
            const auto at = [&](double q) {
                return values[std::min(
                    values.size() - 1,
                    static_cast<std::size_t>(q * static_cast<double>(values.size())))];
            };
            std::printf("TIMING %s p50_us=%u p90_us=%u p99_us=%u p999_us=%u max_us=%u\n", name,
                        at(0.5), at(0.9), at(0.99), at(0.999), values.back());
        };
        line("handler", [](const Timing& t) { return t.total; });
        line("send_log", [](const Timing& t) { return t.sendLog; });
        line("thread_file", [](const Timing& t) { return t.threadFile; });
        line("other", other);
        // The slowest 1%: what their time was spent on, and when they came.
        std::sort(all.begin(), all.end(),
                  [](const Timing& x, const Timing& y) { return x.total > y.total; });
        const std::size_t slow = std::max<std::size_t>(1, all.size() / 100);
        double total = 0, log = 0, thread = 0;
        std::map<std::uint32_t, std::size_t> perSecond;
        for (std::size_t i = 0; i < slow; ++i) {
            total += all[i].total;
            log += all[i].sendLog;
            thread += all[i].threadFile;
            ++perSecond[all[i].startMs / 1000];
        }
        std::printf(
            "TIMING slowest_1pct n=%zu mean_total_us=%.0f send_log=%.0f%% thread_file=%.0f%% "
            "other=%.0f%%\n",
            slow, total / static_cast<double>(slow), 100 * log / total, 100 * thread / total,
            100 * (total - log - thread) / total);
        std::printf("TIMING slowest_1pct_by_second");
        for (const auto& [second, n] : perSecond)
            std::printf(" %u:%zu", second, n);
        std::printf("\n");
        // Requests held 50 ms or more, by the 100 ms in which they began (on the monotonic clock,
        // as perf trace -T stamps system calls): when the handler stalled, and for how long.
        const auto epochMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(epoch_.time_since_epoch())
                .count();
        std::map<std::uint32_t, std::pair<std::uint32_t, std::size_t>> stalls;
        for (const auto& t : all)
            if (t.total >= 50'000) {
                auto& [longest, n] = stalls[t.startMs / 100];
                longest = std::max(longest, t.total / 1000);
                ++n;
            }
        std::printf("TIMING stalls_from_ms=%lld", static_cast<long long>(epochMs));
        for (const auto& [window, stall] : stalls)
            std::printf(" %u:%ums:%zu", window * 100, stall.first, stall.second);
        std::printf("\n");
        std::fflush(stdout);
    }

  private:
    std::vector<Timing> samples_;
    std::atomic<std::size_t> next_{0};
    Clock::time_point epoch_ = Clock::now();
};

class TimedThreads final : public InboundThreadStoring {
  public:
    explicit TimedThreads(std::shared_ptr<InboundThreadStoring> inner) : inner_(std::move(inner)) {}
    std::vector<AgentMessage> history(const std::string& chatId, int limit) const override {
        return inner_->history(chatId, limit);
    }
    void append(const std::string& chatId, const AgentMessage& message) override {
        appendTurns(chatId, {message});
    }
    std::function<bool()> appendTurnsDeferred(const std::string& chatId,
                                              const std::vector<AgentMessage>& messages) override {
        return [wait = inner_->appendTurnsDeferred(chatId, messages)] {
            const auto start = Timings::Clock::now();
            const bool stored = wait();
            if (Timing* sample = Timings::current())
                sample->threadFile += Timings::since(start);
            return stored;
        };
    }

  private:
    std::shared_ptr<InboundThreadStoring> inner_;
};

class TimedLog final : public IMessageSendLogStoring {
  public:
    explicit TimedLog(std::shared_ptr<IMessageSendLogStoring> inner) : inner_(std::move(inner)) {}
    std::vector<IMessageSendLogEntry> loadEntries() override { return inner_->loadEntries(); }
    IMessageSendLogSummary summarize(Timestamp cutoff) override {
        return inner_->summarize(cutoff);
    }
    void record(const IMessageSendLogEntry& entry) override { recordDeferred(entry)(); }
    std::function<bool()> recordDeferred(const IMessageSendLogEntry& entry) override {
        return [wait = inner_->recordDeferred(entry)] {
            const auto start = Timings::Clock::now();
            const bool stored = wait();
            if (Timing* sample = Timings::current())
                sample->sendLog += Timings::since(start);
            return stored;
        };
    }
    CancellableMutex& sendTurn() override { return inner_->sendTurn(); }

  private:
    std::shared_ptr<IMessageSendLogStoring> inner_;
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
    // Before the stores, which flush through it as they end.
    std::unique_ptr<StallingFileSystem> stalling;
    InboundMessageRouter router;
    router.resolver = std::make_shared<InboundSenderDirectory>(
        InboundSenderDirectory::resolve({{"VELNOR_INBOUND_SENDER_LINKS", linkList}}).value());
    router.runner = runner;
    router.channel = std::make_shared<CountingChannel>();
    if (a.fileStores && a.diskStallMs > 0) {
        stalling = std::make_unique<StallingFileSystem>(a.diskStallMs);
        router.threads = std::make_shared<JSONFileInboundThreadStore>(
            a.folder / "inbound-threads.json", a.maxTurns, *stalling);
        router.log = std::make_shared<JSONFileIMessageSendLog>(
            std::make_shared<MessagingJsonFile>(a.folder / "imessage-send-log.json", *stalling));
    } else if (a.fileStores) {
        router.threads =
            JSONFileInboundThreadStore::open(a.folder / "inbound-threads.json", a.maxTurns);
        router.log = std::make_shared<JSONFileIMessageSendLog>(a.folder / "imessage-send-log.json");
    } else {
        router.threads = std::make_shared<InMemoryInboundThreadStore>(a.maxTurns);
        router.log = std::make_shared<InMemoryIMessageSendLog>();
    }
    std::unique_ptr<Timings> timings;
    if (a.timings) {
        timings = std::make_unique<Timings>(a.requests + 1024);
        router.threads = std::make_shared<TimedThreads>(router.threads);
        router.log = std::make_shared<TimedLog>(router.log);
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
        [handler, &refused, &exhausted, timings = timings.get()](
            const InboundWebhookRequest& request, std::stop_token stop) {
            Timing* sample = timings ? timings->begin() : nullptr;
            const auto start = Timings::Clock::now();
            auto response = handler->handle(request, stop);
            if (sample)
                sample->total = Timings::since(start);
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
    if (timings)
        timings->report();
    return 0;
}
