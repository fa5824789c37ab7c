/*
 * Times the agent policy code on synthetic input: scanning and routing a request, building a
 * context packet, leasing and cancelling in the in-memory task ledger, and decoding the office's
 * JSON. Ids are made from small numbers and times from counts of seconds, so the input is the same
 * in every run. The scan and the route share one registry of fifty agents and one long request.
 * The ledger benchmarks use up their state and rebuild it with the clock paused, while the others
 * prepare their input once and reuse it unchanged.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/agents/policy/agent_context_packet.h"
#include "core/agents/policy/agent_routing_policy.h"
#include "core/agents/policy/agent_task_lifecycle.h"
#include "core/agents/policy/enterprise_office_contract.h"

namespace {

using namespace velnor;

// Writes the number big-endian into the last four bytes and leaves the rest zero: 900 is 0x384, so
// byte 14 is 0x03 and byte 15 is 0x84. Distinct numbers give distinct ids, and the same number
// gives the same id wherever it is used.
Uuid uuidOf(std::uint32_t n) {
    Uuid::Bytes bytes{};
    bytes[12] = static_cast<std::uint8_t>(n >> 24);
    bytes[13] = static_cast<std::uint8_t>(n >> 16);
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

// Counts from the Unix epoch: 100 becomes 100,000 milliseconds.
Timestamp second(std::int64_t s) {
    return timestampFromMillis(s * 1000);
}

// An active agent with the given names, place, capabilities and delegates; nothing else set.
AgentIdentity benchIdentity(const Uuid& id, std::string rosterName, std::string displayName,
                            std::string department, std::string title, AgentLevel level,
                            std::vector<std::string> capabilities, std::vector<Uuid> delegates) {
    // Arguments are matched by position. Two identities made here can differ only in the eight
    // parameters; the rest is the same for all.
    return AgentIdentity(id, {}, std::move(rosterName), std::move(displayName),
                         std::move(department), std::move(title), level, "", {}, {}, {},
                         AgentOutputContract({}, false, false, false, {}), {}, {},
                         std::move(capabilities), AgentSensitivityClass::publicOnly, {},
                         std::nullopt, std::move(delegates), {}, {},
                         AgentEvidenceRules(false, false, 0, {}), AgentCostPreference::balanced,
                         AgentLatencyPreference::standard, AgentModelPolicyClass::deepReasoning,
                         AgentMemoryVisibility::none, AgentMemoryVisibility::none,
                         AgentRetentionClass::runScoped, 0, AgentLifecycleState::active);
}

// A coordinator and 49 agents spread over the roster's departments.
AgentIdentityRegistry registry50() {
    // The index below is taken modulo 12, so the list and that number must change together.
    static const char* departments[] = {
        "Engineering",     "Research",   "Data",    "Finance", "Legal & Risk", "People",
        "Sales & Success", "Operations", "Support", "Product", "Design",       "Marketing"};
    std::vector<AgentIdentity> identities;
    std::vector<Uuid> everyone;
    // The coordinator may delegate to all the others, ids 2 to 50. The list is complete before it
    // is moved into the coordinator, and is not used after that.
    for (std::uint32_t i = 2; i <= 50; ++i)
        everyone.push_back(uuidOf(i));
    identities.push_back(benchIdentity(uuidOf(1), "Cora", "Cora", "Coordination", "Chief of Staff",
                                       AgentLevel::coordinator, {}, std::move(everyone)));
    for (std::uint32_t i = 2; i <= 50; ++i) {
        const std::string department = departments[i % 12];
        // Every fourth agent is a lead, which makes 12 leads and 37 specialists. As 12 is a
        // multiple of 4, the leads all fall in Engineering, Legal & Risk and Support, and those
        // three have no specialists: agent 16 leads Legal & Risk, while agent 17 is a specialist
        // in People.
        identities.push_back(benchIdentity(
            uuidOf(i), "persona-" + std::to_string(i), "Agent Persona " + std::to_string(i),
            department, (i % 4 == 0 ? "Lead " : "Specialist ") + department,
            i % 4 == 0 ? AgentLevel::departmentLead : AgentLevel::specialist,
            {"search.web", "drive.read"}, {}));
    }
    return AgentIdentityRegistry(std::move(identities));
}

// About 2,000 characters that name no agent: an outcome-only request.
std::string request2000() {
    const std::string sentence =
        "Look at the competitors in our market landscape, check the dashboard metrics for the "
        "last quarter and tell me what changed and why it matters for the plan. ";
    std::string text;
    // Only whole sentences are added, and the length is tested first, so the limit is never
    // passed. At 156 characters a sentence, twelve fit and the text is 1,872 long.
    while (text.size() + sentence.size() <= 2000)
        text += sentence;
    return text;
}

void BM_ScanRequest2000Chars50Agents(benchmark::State& state) {
    const auto registry = registry50();
    const auto text = request2000();
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentRequestScanner::scan(text, registry));
    // Reports throughput in request characters, so the figure still compares if the text's length
    // changes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanRequest2000Chars50Agents)->Unit(benchmark::kMicrosecond);

void BM_RouteRequestEndToEnd(benchmark::State& state) {
    // The policy is built with its registry before the loop, so a pass pays for routing alone.
    const AgentRoutingPolicy policy{registry50()};
    // The authority repeats the request's first id, 900, and has a later time than the request,
    // second 100 against second 1. Keep these in step when changing either.
    const AgentRoutingRequest request{uuidOf(900),
                                      uuidOf(901),
                                      std::nullopt,
                                      request2000(),
                                      AgentCapabilityAuthority{uuidOf(900), {}, {}, second(100)},
                                      second(1),
                                      3};
    for (auto _ : state)
        benchmark::DoNotOptimize(policy.route(request));
}
BENCHMARK(BM_RouteRequestEndToEnd)->Unit(benchmark::kMicrosecond);

void BM_BuildContextPacket200Messages100Facts(benchmark::State& state) {
    const Uuid workspace = uuidOf(900);
    // The recipient has an id and a level but no names, capabilities or delegates, so the packet's
    // size comes from the messages and facts below.
    const AgentIdentity recipient =
        benchIdentity(uuidOf(2), "", "", "", "", AgentLevel::specialist, {}, {});
    const AgentRoutingRequest request{workspace,
                                      uuidOf(901),
                                      std::nullopt,
                                      "Summarise the launch thread for the leadership team.",
                                      AgentCapabilityAuthority{workspace, {}, {}, second(100)},
                                      second(1),
                                      3};
    AgentRoutingPlan plan;
    AgentContextPacketBuilder::Run run;
    run.runID = uuidOf(902);
    run.rollingSummary = "The team discussed the launch plan, the budget and the open risks.";
    run.remainingBudget = {10000, 10, 600};
    // Authority and task id are taken from the request, so the run and the request agree.
    run.authority = request.authority;
    run.cancellationToken = {request.taskID, 0};
    // The list runs from newest to oldest: message 0 is at second 200 and message 199 at second 1.
    for (int i = 0; i < 200; ++i)
        run.conversationHistory.push_back(
            {"m" + std::to_string(i), AgentContextMessage::Author::user, "Sam",
             "Message " + std::to_string(i) +
                 ": the numbers for the launch look fine, but let us check the pricing page and "
                 "the onboarding flow once more before Friday.",
             second(200 - i)});
    // The last number cycles through 17 values from 0 to 16/17, so the facts are not in order of
    // it and each value is shared by five or six of them; fact 20 gets 3/17, as fact 3 does.
    for (int i = 0; i < 100; ++i)
        run.candidateFacts.push_back(
            {"Fact " + std::to_string(i) + ": revenue grew in the quarter after the campaign.",
             {AgentFactOrigin::workspaceDocument, "doc-" + std::to_string(i), "Report", second(1),
              workspace},
             static_cast<double>(i % 17) / 17.0});
    const AgentContextPacketBuilder builder{AgentContextPacketBuilder::defaultRecentMessageLimit,
                                            AgentContextPacketBuilder::defaultFactLimit,
                                            AgentContextPacketBuilder::defaultDepthLimit};
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.build(recipient, request, plan, run));
}
BENCHMARK(BM_BuildContextPacket200Messages100Facts)->Unit(benchmark::kMicrosecond);

// Fills a ledger with tasks numbered from 1, either all without a parent or as one tree.
std::unique_ptr<InMemoryAgentTaskLedger> ledgerOf(std::uint32_t count, bool tree) {
    auto ledger = std::make_unique<InMemoryAgentTaskLedger>(1'000'000, 1'000'000, 30.0);
    for (std::uint32_t i = 1; i <= count; ++i) {
        std::optional<Uuid> parent;
        // Halving gives tasks 2 and 3 the parent 1, and task 5 the parent 2. A parent's number is
        // always lower, so it is enqueued before its children. With 1,000 tasks the deepest lie
        // nine steps below the root.
        if (tree && i > 1)
            parent = uuidOf(i / 2);  // a binary tree under task 1
        ledger->enqueue(AgentTaskRecord::make(uuidOf(i), uuidOf(900 + i % 4), std::nullopt, parent,
                                              uuidOf(2), "work", {1000, 10, 60}, {3, 2.0, 30.0},
                                              {"gmail"}, second(i)));
    }
    return ledger;
}

void BM_LedgerLeaseAmong10000Records(benchmark::State& state) {
    constexpr std::uint32_t count = 10'000;
    auto ledger = ledgerOf(count, false);
    std::uint32_t next = 1;
    for (auto _ : state) {
        // Each task is leased once, in order of its number. After 10,000 leases none is left, so a
        // full ledger is built off the clock and the count starts again.
        if (next > count) {
            state.PauseTiming();
            ledger = ledgerOf(count, false);
            next = 1;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ledger->lease(uuidOf(next++), "worker", second(1)));
    }
}
BENCHMARK(BM_LedgerLeaseAmong10000Records)->Unit(benchmark::kMicrosecond);

// Cancels the root of a 1,000-task tree, the one task from which all others descend. A cancelled
// tree cannot be measured again, so each pass gets a new one. The ledger goes out of scope with
// the clock running, so the time includes freeing it.
void BM_LedgerCancelTreeOf1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto ledger = ledgerOf(1000, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ledger->cancel(uuidOf(1), second(5), "owner"));
    }
}
BENCHMARK(BM_LedgerCancelTreeOf1000)->Unit(benchmark::kMicrosecond);

// Capability requests and events at the reader's limits: 100 capabilities of 64 characters.
void BM_OfficeDecodeCapabilityRequestAtLimits(benchmark::State& state) {
    std::string json = R"({"capabilities":[)";
    // 60 letters and a four-digit number make 64 characters. Counting from 1000 to 1099 keeps the
    // width constant and every name different, so no entry is a duplicate. The comma goes before
    // each entry but the first.
    for (int i = 0; i < 100; ++i)
        json += (i ? ",\"" : "\"") + std::string(60, 'c') + std::to_string(1000 + i) + "\"";
    json += R"(],"dataCeiling":"pii","effectCeiling":"external"})";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            EnterpriseOfficeDecoding::decode<EnterpriseOfficeCapabilityRequest>(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_OfficeDecodeCapabilityRequestAtLimits);

// The same 64-character id fills all five id fields, so the event is long but its content is
// simple.
void BM_OfficeDecodeEvent(benchmark::State& state) {
    const std::string id(64, 'e');
    const std::string json = R"({"eventId":")" + id + R"(","workspaceId":")" + id +
                             R"(","threadId":")" + id + R"(","runId":")" + id + R"(","nodeId":")" +
                             id + R"(","sequence":42,"type":"action.reconciliation_required"})";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            EnterpriseOfficeDecoding::decode<EnterpriseOfficeEventProjection>(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_OfficeDecodeEvent);

}  // namespace
