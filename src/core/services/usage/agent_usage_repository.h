#pragma once

// Where the workspace store sends finished agent runs and reads the credit balance. The backend
// has no usage procedures yet, so the Supabase repository says it is unavailable and the store
// never attaches it: the ledger keeps travelling whole in the synced user state.

#include <array>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/error.h"
#include "core/models/agent_usage_ledger.h"
#include "core/services/usage/agent_usage_sync.h"

namespace velnor {

enum class AgentUsageErrorKind { unavailable };
constexpr auto enumNames(AgentUsageErrorKind) {
    return std::array{std::pair{AgentUsageErrorKind::unavailable, "unavailable"}};
}

class AgentUsageError : public Error {
  public:
    explicit AgentUsageError(AgentUsageErrorKind kind)
        : Error("unavailable", "Usage can't be synced right now."), kind_(kind) {}
    AgentUsageErrorKind kind() const noexcept { return kind_; }

  private:
    AgentUsageErrorKind kind_;
};

class AgentUsageRepositing {
  public:
    virtual ~AgentUsageRepositing() = default;
    // False for a repository that cannot reach any backend procedure; the store does not
    // attach it.
    virtual bool isAvailable() const = 0;
    // Sends finished runs; returns the IDs the backend recorded.
    virtual std::vector<Uuid> recordRuns(const std::string& workspaceID,
                                         const std::vector<AgentRunRecord>& runs,
                                         std::stop_token stop) = 0;
    virtual RemoteCreditBalance fetchCreditBalance(const std::string& workspaceID,
                                                   std::stop_token stop) = 0;
};

class SupabaseAgentUsageRepository final : public AgentUsageRepositing {
  public:
    bool isAvailable() const override { return false; }
    std::vector<Uuid> recordRuns(const std::string&, const std::vector<AgentRunRecord>&,
                                 std::stop_token) override {
        throw AgentUsageError(AgentUsageErrorKind::unavailable);
    }
    RemoteCreditBalance fetchCreditBalance(const std::string&, std::stop_token) override {
        throw AgentUsageError(AgentUsageErrorKind::unavailable);
    }
};

}  // namespace velnor
