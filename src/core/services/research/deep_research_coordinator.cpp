#include "core/services/research/deep_research_coordinator.h"

#include <algorithm>
#include <utility>

#include "core/foundation/error.h"
#include "core/platform/concurrency/thread_priority.h"

namespace velnor {

struct DeepResearchCoordinator::Job {
    DeepResearchPasses passes;
    std::shared_ptr<MessagingChannel> channel;
    std::shared_ptr<InboundThreadStoring> threads;
    std::string personaName;
};

namespace {

// Every text goes out without the persona's own name in front; history keeps what was sent.
bool sendText(MessagingChannel& channel, const std::string& personaName, const std::string& chatID,
              std::string_view text, std::string& sent, const std::stop_token& stop) {
    sent = AgentSenderPrefix::strip(personaName, std::string(text));
    try {
        channel.send(chatID, sent, stop);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::shared_ptr<DeepResearchCoordinator> DeepResearchCoordinator::create(
    Dependencies dependencies) {
    return std::shared_ptr<DeepResearchCoordinator>(
        new DeepResearchCoordinator(std::move(dependencies)));
}

DeepResearchCoordinator::DeepResearchCoordinator(Dependencies dependencies)
    : provider_(std::move(dependencies.provider)),
      channel_(std::move(dependencies.channel)),
      threads_(std::move(dependencies.threads)),
      connector_(std::move(dependencies.connector)),
      persona_(std::move(dependencies.persona)),
      confirm_(std::move(dependencies.confirm)),
      launchJob_(std::move(dependencies.launchJob)) {}

std::string DeepResearchCoordinator::personaName() const {
    return persona_ ? persona_->name : std::string(defaultPersonaName);
}

bool DeepResearchCoordinator::isRunning(const std::string& chatID) const {
    std::lock_guard guard(lock_);
    return inFlightChats_.contains(chatID);
}

bool DeepResearchCoordinator::claim(const std::string& chatID) {
    std::lock_guard guard(lock_);
    return inFlightChats_.insert(chatID).second;
}

void DeepResearchCoordinator::release(const std::string& chatID) {
    std::lock_guard guard(lock_);
    inFlightChats_.erase(chatID);
}

std::optional<InboundResearchAnswer> DeepResearchCoordinator::handleIfTriggered(
    const InboundTextMessage& message, const InboundSenderIdentity& identity,
    std::stop_token stop) {
    const auto query = DeepResearchTrigger::query(message.text);
    if (!query)
        return std::nullopt;
    const auto& chatID = message.chatId;
    const auto name = personaName();
    std::string sent;
    // The text and the answer sent, as one change of the thread; the caller waits for its write.
    const auto keepExchange = [&] {
        return threads_->appendTurnsDeferred(
            chatID, {AgentMessage::user(message.text), AgentMessage::assistant(sent)});
    };

    if (query->empty()) {
        // The turns are kept only when the person got the answer, as for every other reply.
        if (sendText(*channel_, name, chatID, askForQuestionText, sent, stop))
            return InboundResearchAnswer{InboundRouteOutcome::replied, keepExchange()};
        return InboundResearchAnswer{InboundRouteOutcome::replied};
    }

    if (!claim(chatID)) {
        sendText(*channel_, name, chatID, busyText, sent, stop);
        return InboundResearchAnswer{InboundRouteOutcome::replied};
    }
    if (!sendText(*channel_, name, chatID, acknowledgementText, sent, stop)) {
        release(chatID);
        return InboundResearchAnswer{InboundRouteOutcome::replyFailed};
    }
    auto stored = keepExchange();
    // The person was told the work is under way, so it runs even if this write fails: the
    // turns stay in memory for the thread's next write, and the text is not acknowledged.
    startJob(*query, chatID, identity.displayName);
    return InboundResearchAnswer{InboundRouteOutcome::replied, std::move(stored)};
}

void DeepResearchCoordinator::startJob(std::string query, std::string chatID,
                                       std::optional<std::string> userName) {
    auto job = [coordinator = weak_from_this(), query = std::move(query),
                chatID = std::move(chatID), userName = std::move(userName)](std::stop_token stop) {
        auto self = coordinator.lock();
        if (!self)
            return;
        const auto prepared = self->prepareJob();
        self.reset();  // the job keeps its collaborators, not the coordinator
        runJob(coordinator, prepared, query, chatID, userName, stop);
    };
    if (launchJob_) {
        launchJob_(std::move(job));
        return;
    }
    std::lock_guard guard(jobsMutex_);
    std::erase_if(jobs_, [](const Task<void>& task) { return task.isFinished(); });
    // Research yields to the person's own work on this machine.
    jobs_.emplace_back([job = std::move(job)](std::stop_token stop) {
        lowerCurrentThreadToUtilityPriority();
        job(std::move(stop));
    });
}

DeepResearchCoordinator::Job DeepResearchCoordinator::prepareJob() const {
    // The critique pass takes the cap as it stands when it is set up.
    auto current = [cap = maxIterationsPerPass_] { return cap->load(); };
    return Job{
        DeepResearchPasses{provider_, connector_, persona_, confirm_, maxIterationsPerPass_->load(),
                           maxTotalTokens_.load(), std::move(current)},
        channel_, threads_, personaName()};
}

std::string DeepResearchCoordinator::research(const std::string& query,
                                              const std::optional<std::string>& userName,
                                              std::stop_token stop) const {
    return prepareJob().passes.run(query, userName, std::move(stop));
}

void DeepResearchCoordinator::runAndDeliver(const std::string& query, const std::string& chatID,
                                            const std::optional<std::string>& userName,
                                            std::stop_token stop) {
    runJob(weak_from_this(), prepareJob(), query, chatID, userName, std::move(stop));
}

void DeepResearchCoordinator::runJob(const std::weak_ptr<DeepResearchCoordinator>& coordinator,
                                     const Job& job, const std::string& query,
                                     const std::string& chatID,
                                     const std::optional<std::string>& userName,
                                     std::stop_token stop) {
    const auto free = [&] {
        if (auto self = coordinator.lock())
            self->release(chatID);
    };
    std::string report;
    try {
        report = job.passes.run(query, userName, stop);
    } catch (...) {
        // Only cancellation gets here: the coordinator is gone or the application is quitting,
        // and nobody is left to text.
        free();
        return;
    }
    if (report.empty())
        report = std::string(emptyReportText);
    for (const auto& piece : chunk(report)) {
        std::string sent;
        if (stop.stop_requested() ||
            !sendText(*job.channel, job.personaName, chatID, piece, sent, stop))
            break;
        job.threads->append(chatID, AgentMessage::assistant(sent));
    }
    free();
}

}  // namespace velnor
