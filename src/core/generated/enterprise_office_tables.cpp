/*
 * Holds the state machines of runs and nodes as text tables: for each machine, a list of states
 * that end it and a map from each other state to the states it may move to. The two must stay in
 * step, since a state belongs either to the terminal list or to the map's keys. Each table is
 * built on the first call and lives until the program exits, so callers may keep the returned
 * reference.
 */
#include "core/generated/enterprise_office_tables.h"

namespace velnor {

// None of these eight is a key in runTransitions; with its eleven keys they make up the nineteen
// run states.
const std::vector<std::string>& EnterpriseOfficeGeneratedTables::runTerminalStates() {
    static const std::vector<std::string> states{"rejected",  "refused", "expired", "cancelled",
                                                 "completed", "partial", "failed",  "timed_out"};
    return states;
}

const std::vector<std::string>& EnterpriseOfficeGeneratedTables::nodeTerminalStates() {
    static const std::vector<std::string> states{"cancelled", "refused",   "failed",
                                                 "timed_out", "succeeded", "partial"};
    return states;
}

// A requested cancellation is not final: cancellation_requested may go to synthesizing and from
// there to completed. A run in awaiting_scope resumes through planning, even when it came from
// executing.
const EnterpriseOfficeGeneratedTables::Transitions&
EnterpriseOfficeGeneratedTables::runTransitions() {
    static const Transitions table{
        {"received", {"rejected", "authorizing", "cancellation_requested"}},
        {"authorizing", {"refused", "planning", "cancellation_requested"}},
        {"planning", {"awaiting_scope", "queued", "failed", "cancellation_requested"}},
        {"awaiting_scope", {"planning", "cancelled", "expired"}},
        {"queued", {"executing", "cancellation_requested", "timed_out"}},
        {"executing",
         {"awaiting_scope", "awaiting_input", "awaiting_approval", "synthesizing",
          "reconciliation_required", "cancellation_requested", "failed", "timed_out"}},
        {"awaiting_input", {"executing", "cancellation_requested", "expired"}},
        {"awaiting_approval", {"executing", "refused", "cancellation_requested", "expired"}},
        {"cancellation_requested",
         {"reconciliation_required", "cancelled", "synthesizing", "failed", "timed_out"}},
        {"reconciliation_required",
         {"executing", "synthesizing", "cancellation_requested", "partial", "failed", "cancelled",
          "timed_out"}},
        {"synthesizing", {"completed", "partial", "failed", "cancellation_requested"}},
    };
    return table;
}

// Every row allows cancelled directly, as nodes have no cancellation_requested step. Only running
// and reconciliation_required lead to succeeded, so the shortest successful path is proposed,
// policy_check, ready, leased, running, succeeded.
const EnterpriseOfficeGeneratedTables::Transitions&
EnterpriseOfficeGeneratedTables::nodeTransitions() {
    static const Transitions table{
        {"proposed", {"policy_check", "cancelled"}},
        {"policy_check", {"ready", "refused", "failed", "cancelled"}},
        {"ready", {"leased", "refused", "cancelled", "timed_out"}},
        {"leased", {"running", "refused", "reconciliation_required", "cancelled", "timed_out"}},
        {"running",
         {"awaiting_child", "awaiting_input", "awaiting_approval", "reconciliation_required",
          "succeeded", "refused", "partial", "failed", "cancelled", "timed_out"}},
        {"awaiting_child",
         {"running", "refused", "reconciliation_required", "partial", "failed", "cancelled"}},
        {"awaiting_input", {"running", "refused", "cancelled", "timed_out"}},
        {"awaiting_approval", {"running", "refused", "cancelled", "timed_out"}},
        {"reconciliation_required",
         {"running", "succeeded", "partial", "failed", "cancelled", "timed_out"}},
    };
    return table;
}

}  // namespace velnor
