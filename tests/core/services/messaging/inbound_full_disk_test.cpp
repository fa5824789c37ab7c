#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <fstream>
#include <set>

#include "core/services/messaging/inbound_thread_journal.h"
#include "core/services/messaging/inbound_webhook_handler.h"
#include "core/services/messaging/messaging_json_file.h"
#include "core/services/research/deep_research_coordinator.h"
#include "tests/core/services/messaging/file_send_log.h"
#include "tests/core/services/messaging/inbound_router_test_support.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

using testing::TempDir;

using testing_support::FileSendLog;


// The real file system, whose writes can be made to fail as on a full disk, from any thread.
class FullDiskFileSystem final : public FileSystem {
  public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (full) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystem::real().write(fd, data, size);
    }
    int syncFile(int fd) override { return FileSystem::real().syncFile(fd); }
    int syncData(int fd) override { return FileSystem::real().syncData(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return FileSystem::real().rename(from, to);
    }
    int syncFolder(const std::filesystem::path& folder) override {
        return FileSystem::real().syncFolder(folder);
    }
    std::atomic<bool> full = false;
};

// The webhook over the file stores in `folder`, on `fileSystem`, with the model failing (every
// text leaves its sender's turn and an "agent-failed" entry), as on the attacked machine.
struct FileWebhook {
    testing_support::RouterFixture f{{{"VELNOR_INBOUND_SENDER_LINKS", "5551234567=Alice"}}};
    std::shared_ptr<WebhookSignatureVerifier> verifier =
        std::make_shared<WebhookSignatureVerifier>(SecretBytes(asBytes("webhook-secret")), f.clock);
    std::optional<InboundWebhookHandler> handler;

    // The accepted signatures are kept on `signatureDisk`, the send log on `logDisk` when given.
    FileWebhook(const std::filesystem::path& folder, FileSystem& fileSystem,
                FileSystem& signatureDisk, FileSystem* logDisk = nullptr) {
        verifier->keepAcrossRestarts(folder / "inbound-webhook-signatures.log", signatureDisk);
        f.runner->step = [](const std::string&, const InboundTurn&,
                            std::stop_token) -> InboundAgentReply {
            throw std::runtime_error("the model answered 500");
        };
        f.router.threads = std::make_shared<JSONFileInboundThreadStore>(
            folder / "inbound-threads.json", 100, fileSystem);
        f.router.log = std::make_shared<FileSendLog>(folder / "imessage-send-log.json",
                                                     logDisk ? *logDisk : fileSystem);
        handler.emplace(f.router, verifier, f.clock);
    }
    // Closes the stores as a clean quit does.
    ~FileWebhook() {
        handler.reset();
        f.router.threads.reset();
        f.router.log.reset();
    }

    InboundWebhookResponse post(const std::string& text, const std::string& chat) {
        const std::string body = nlohmann::json{{"from", "+15551234567"},
                                                {"text", text},
                                                {"chatId", chat}}
                                     .dump();
        const std::string stamp = "1700000000";  // the fixture clock's now
        return handler->handle({"POST", "/inbound/imessage", stamp,
                                WebhookSignatureVerifier::sign(asBytes("webhook-secret"), stamp,
                                                               body),
                                body});
    }
};

// What a start over `folder` reads: each chat's turns.
StoredInboundThreads threadsIn(const std::filesystem::path& folder) {
    return readInboundThreadFiles(folder / "inbound-threads.json", 100).threads;
}

// The files as kill -9 leaves them: copied before anything closes.
std::filesystem::path crashImage(const std::filesystem::path& from,
                                 const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    return to;
}

const InboundWebhookResponse kAgentFailed{200, {{"outcome", "agentFailed"}}};

// The answer without its proof, which the handler's tests check.
InboundWebhookResponse unproven(InboundWebhookResponse response) {
    response.answerSignature.reset();
    return response;
}

// Once writes fail, every text is answered 503 instead of being acknowledged; what was answered
// 200 is there after a crash and after a clean quit, and the turns of the texts refused stay in
// memory for the write that next succeeds.
TEST(InboundFullDisk, AFailedWriteAnswers503AndNothingAcknowledgedIsLost) {
    TempDir dir;
    FullDiskFileSystem disk;
    std::set<std::string> acknowledged;
    {
        // The signatures on a disk of their own: each text reaches the router.
        FileWebhook webhook(dir.path(), disk, FileSystem::real());
        for (int i = 0; i < 8; ++i) {
            const std::string chat = "chat-" + std::to_string(i);
            if (i == 3)
                disk.full = true;
            const auto answer = unproven(webhook.post("text " + std::to_string(i), chat));
            EXPECT_EQ(answer, i < 3 ? kAgentFailed : InboundWebhookResponse::notSaved()) << chat;
            if (answer.status == 200)
                acknowledged.insert(chat);
        }
        disk.full = false;
        EXPECT_EQ(unproven(webhook.post("text 8", "chat-8")), kAgentFailed);
        acknowledged.insert("chat-8");

        const auto crashed = threadsIn(crashImage(dir.path(), dir / "crash"));
        for (const auto& chat : acknowledged)
            EXPECT_TRUE(crashed.contains(chat)) << chat << " lost at a crash";
    }
    const auto reopened = threadsIn(dir.path());
    for (int i = 0; i < 9; ++i) {
        const std::string chat = "chat-" + std::to_string(i);
        ASSERT_TRUE(reopened.contains(chat)) << chat;
        EXPECT_EQ(reopened.at(chat),
                  (std::vector<StoredInboundTurn>{{"user", "text " + std::to_string(i)}}));
    }
}

// A text asking for deep research is answered by the research road itself, whose exchange is kept
// in the thread as the reply road's is: while the thread file cannot be written (the send log
// still can), each such text is answered 503, and its turns reach the disk with the next write.
TEST(InboundFullDisk, AResearchAnswerIsAcknowledgedOnlyOnceItsTurnsAreSaved) {
    TempDir dir;
    FullDiskFileSystem threadDisk;
    std::vector<std::function<void(std::stop_token)>> jobs;
    FileWebhook webhook(dir.path(), threadDisk, FileSystem::real(), &FileSystem::real());
    webhook.f.router.deepResearch = DeepResearchCoordinator::create(
        {nullptr, webhook.f.channel, webhook.f.router.threads, nullptr, std::nullopt, {},
         [&](std::function<void(std::stop_token)> job) { jobs.push_back(std::move(job)); }});
    webhook.handler.emplace(webhook.f.router, webhook.verifier, webhook.f.clock);  // its own copy
    const std::string ask(DeepResearchCoordinator::askForQuestionText);
    const std::string onIt(DeepResearchCoordinator::acknowledgementText);

    threadDisk.full = true;
    EXPECT_EQ(unproven(webhook.post("/research", "chat-ask")), InboundWebhookResponse::notSaved());
    EXPECT_EQ(unproven(webhook.post("/research Tidal power", "chat-job")),
              InboundWebhookResponse::notSaved());
    // The person was told the work is under way: it is, whatever the disk.
    EXPECT_EQ(jobs.size(), 1u);

    threadDisk.full = false;
    EXPECT_EQ(unproven(webhook.post("/research", "chat-after")),
              (InboundWebhookResponse{200, {{"outcome", "replied"}}}));
    const auto crashed = threadsIn(crashImage(dir.path(), dir / "crash"));
    const std::map<std::string, std::vector<StoredInboundTurn>> expected{
        {"chat-ask", {{"user", "/research"}, {"assistant", ask}}},
        {"chat-job", {{"user", "/research Tidal power"}, {"assistant", onIt}}},
        {"chat-after", {{"user", "/research"}, {"assistant", ask}}}};
    for (const auto& [chat, turns] : expected) {
        ASSERT_TRUE(crashed.contains(chat)) << chat;
        EXPECT_EQ(crashed.at(chat), turns) << chat;
    }
}

// The same on a real full disk: a small tmpfs, filled. The journal written ahead takes some of
// the texts; the rest are answered 503, and each text answered 200 has its turn after a crash
// and after a clean quit with space freed. Mounting needs root, as CI runs; elsewhere it skips.
TEST(InboundFullDisk, OnARealFullTmpfsOnlySavedTextsAreAcknowledged) {
    TempDir dir;
    const auto mounted = dir / "disk";
    std::filesystem::create_directories(mounted);
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=3m,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::filesystem::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mounted};
    const auto folder = mounted / "Velnor";
    std::filesystem::create_directories(folder);

    std::map<std::string, int> answers;
    {
        FileWebhook webhook(folder, FileSystem::real(), FileSystem::real());
        ASSERT_EQ(unproven(webhook.post("hello", "chat-first")), kAgentFailed);
        answers["chat-first"] = 200;
        {
            // Fills what is left, as another program would.
            std::ofstream filler(mounted / "filler", std::ios::binary);
            const std::string block(64 * 1024, 'f');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                ;
        }
        // A journal readied in the background before the filler ran holds space of its own,
        // which takes texts on the full disk, rightly: more is sent than the whole disk holds.
        for (int i = 0; i < 40; ++i) {
            const std::string chat = "chat-" + std::to_string(i);
            const auto answer =
                unproven(webhook.post(std::string(100 * 1000, static_cast<char>('a' + i % 26)), chat));
            EXPECT_TRUE(answer == kAgentFailed || answer == InboundWebhookResponse::notSaved())
                << chat << " " << answer.body();
            answers[chat] = answer.status;
        }
        EXPECT_GT(std::count_if(answers.begin(), answers.end(),
                                [](const auto& a) { return a.second == 503; }),
                  0)
            << "the disk never filled";

        const auto crashed = threadsIn(crashImage(folder, dir / "crash"));
        for (const auto& [chat, status] : answers) {
            if (status == 200) {
                EXPECT_TRUE(crashed.contains(chat)) << chat << " lost at a crash";
            }
        }
        std::filesystem::remove(mounted / "filler");
    }
    const auto reopened = threadsIn(folder);
    for (const auto& [chat, status] : answers) {
        if (status == 200) {
            EXPECT_TRUE(reopened.contains(chat)) << chat << " lost at a clean quit";
        }
    }
}

}  // namespace
}  // namespace velnor
