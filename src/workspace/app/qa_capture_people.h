#pragma once

// The people pages of the design-QA capture: a team-access repository served from memory, with
// a small roster in every role and state, pending invitations in three delivery states and an
// invitation preview, so the people page, the invite window and the acceptance screens show
// content without a backend.

#include <memory>
#include <string_view>

#include "core/platform/concurrency/clock.h"
#include "core/services/team_access/team_access_repository.h"

namespace velnor::qa_capture_people {

// The handoff code whose preview is for the signed-in account, and the one for another account.
inline constexpr std::string_view kReviewCode = "qa-invitation-review";
inline constexpr std::string_view kMismatchCode = "qa-invitation-mismatch";
inline constexpr std::string_view kSignedInEmail = "olu@example.com";
inline constexpr std::string_view kWorkspaceID = "5e0e0000-0000-4000-8000-000000000001";

// Dates are set from `clock` when asked, so relative phrases read the same on every run.
std::shared_ptr<TeamAccessRepository> repository(const Clock& clock);

}  // namespace velnor::qa_capture_people
