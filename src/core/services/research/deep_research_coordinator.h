#pragma once

// Deep research for people who text the system from outside: a text that starts with a research
// trigger gets an answer at once (the question is asked for, the work acknowledged, or a job
// already running named), and the research runs in the background and is texted back to the
// same chat in a few pieces. Each chat has at most one job at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/chief_of_staff_persona.h"
#include "core/platform/concurrency/task.h"
#include "core/services/messaging/inbound_message.h"
#include "core/services/messaging/messaging_channel.h"
#include "core/services/research/deep_research_passes.h"
#include "core/services/research/deep_research_text.h"
#include "core/services/runtime/agent_run_services.h"
#include "core/services/runtime/agent_tool_loop.h"
#include "core/services/runtime/persona_thread_context.h"

namespace velnor {

class DeepResearchCoordinator final : public InboundResearchHandling,
                                      public std::enable_shared_from_this<DeepResearchCoordinator> {
  public:
    // Starts one job in the background. The job receives the stop token of its own worker.
    using JobLauncher = std::function<void(std::function<void(std::stop_token)>)>;

    static constexpr std::size_t maxChunkLength = DeepResearchReport::maxChunkLength;
    static constexpr std::size_t maxChunks = DeepResearchReport::maxChunks;
    static constexpr std::string_view defaultPersonaName = ChiefOfStaffPersona::defaultName;

    static constexpr std::string_view askForQuestionText =
        "happy to dig into something \xE2\x80\x94 what's the question?";
    static constexpr std::string_view busyText =
        "still working on the last one \xE2\x80\x94 I'll text you the moment it's done. Want me "
        "to queue this next?";
    static constexpr std::string_view acknowledgementText =
        "on it \xE2\x80\x94 digging into that now. Give me a few minutes and I'll text you what I "
        "find.";
    static constexpr std::string_view emptyReportText =
        "couldn't finish that one \xE2\x80\x94 the research run came back empty. Want me to try a "
        "different angle?";

    struct Dependencies {
        std::shared_ptr<AgentCompleting> provider;
        std::shared_ptr<MessagingChannel> channel;
        std::shared_ptr<InboundThreadStoring> threads;
        // May be empty: connector tools then answer that no connector is configured.
        std::shared_ptr<ConnectorExecuting> connector;
        std::optional<ChiefOfStaffPersona> persona;
        AgentToolConfirm confirm;
        // Empty: each job runs on a worker of its own at utility priority, stopped when the
        // coordinator goes.
        JobLauncher launchJob;
    };

    static std::shared_ptr<DeepResearchCoordinator> create(Dependencies dependencies);

    DeepResearchCoordinator(const DeepResearchCoordinator&) = delete;
    DeepResearchCoordinator& operator=(const DeepResearchCoordinator&) = delete;

    // Nothing when the text asks for no research (the caller then answers it as usual);
    // otherwise whether the immediate answer was sent, and the wait for the turns it keeps.
    // Never fails.
    std::optional<InboundResearchAnswer> handleIfTriggered(const InboundTextMessage& message,
                                                           const InboundSenderIdentity& identity,
                                                           std::stop_token stop) override;

    // Runs one job and texts its report to the chat, then frees the chat. Never fails.
    void runAndDeliver(const std::string& query, const std::string& chatID,
                       const std::optional<std::string>& userName, std::stop_token stop = {});

    // The two passes; the report, empty when there is none. Only cancellation leaves it.
    std::string research(const std::string& query, const std::optional<std::string>& userName,
                         std::stop_token stop = {}) const;

    static std::vector<std::string> chunk(std::string_view report) {
        return DeepResearchReport::chunk(report);
    }

    // Read by each job as it sets up its passes.
    int maxIterationsPerPass() const { return maxIterationsPerPass_->load(); }
    void setMaxIterationsPerPass(int value) { maxIterationsPerPass_->store(value); }
    std::int64_t maxTotalTokens() const { return maxTotalTokens_.load(); }
    void setMaxTotalTokens(std::int64_t value) { maxTotalTokens_.store(value); }

    bool isRunning(const std::string& chatID) const;

  private:
    explicit DeepResearchCoordinator(Dependencies dependencies);

    // What one job needs, so it keeps its collaborators and not the coordinator alive.
    struct Job;
    Job prepareJob() const;
    static void runJob(const std::weak_ptr<DeepResearchCoordinator>& coordinator, const Job& job,
                       const std::string& query, const std::string& chatID,
                       const std::optional<std::string>& userName, std::stop_token stop);

    bool claim(const std::string& chatID);
    void release(const std::string& chatID);
    void startJob(std::string query, std::string chatID, std::optional<std::string> userName);
    std::string personaName() const;

    std::shared_ptr<AgentCompleting> provider_;
    std::shared_ptr<MessagingChannel> channel_;
    std::shared_ptr<InboundThreadStoring> threads_;
    std::shared_ptr<ConnectorExecuting> connector_;
    std::optional<ChiefOfStaffPersona> persona_;
    AgentToolConfirm confirm_;
    // Shared with running jobs, whose critique pass reads it again.
    std::shared_ptr<std::atomic<int>> maxIterationsPerPass_ =
        std::make_shared<std::atomic<int>>(DeepResearchPasses::defaultMaxIterationsPerPass);
    std::atomic<std::int64_t> maxTotalTokens_{DeepResearchPasses::defaultMaxTotalTokens};

    // Held only around one operation on the set, never across a send or a model call.
    mutable std::mutex lock_;
    std::set<std::string> inFlightChats_;

    JobLauncher launchJob_;
    std::mutex jobsMutex_;
    std::vector<Task<void>> jobs_;
};

}  // namespace velnor
