#include "core/agents/agent_identity_validation.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/agents/agent_identity_registry.h"
#include "core/agents/agent_secret_scanner.h"
#include "core/foundation/joined.h"
#include "core/platform/json/json_support.h"
#include "core/platform/text/text.h"

namespace velnor {

std::size_t AgentIdentityDefect::hashValue() const {
    return Hasher().combine(kind).combine(subject).combine(detail).value();
}

std::string AgentIdentityDefect::description() const {
    std::string out = "[";
    out.append(enumName(kind));
    out.append("] ");
    if (subject) {
        out.append(*subject);
        out.append(": ");
    }
    out.append(detail);
    return out;
}

namespace {

using K = AgentIdentityDefect::Kind;
constexpr std::string_view arrow = " \u2192 ";

bool isWellFormedCapability(const std::string& capability) {
    const auto dot = capability.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == capability.size())
        return false;
    if (capability.find('.', dot + 1) != std::string::npos)
        return false;
    for (char c : capability)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    return true;
}

}  // namespace

std::vector<AgentIdentityDefect> AgentIdentityValidation::validate(
    const std::vector<AgentIdentity>& identities, std::optional<std::size_t> expectedCount) {
    std::vector<AgentIdentityDefect> defects;
    const auto add = [&](K kind, std::optional<std::string> subject, std::string detail) {
        defects.push_back({kind, std::move(subject), std::move(detail)});
    };

    // 1. Count.
    if (expectedCount && *expectedCount != identities.size())
        add(K::wrongCount, std::nullopt,
            "expected " + std::to_string(*expectedCount) + " identities, found " +
                std::to_string(identities.size()));

    // 2. Identifiers and roster names; canonically equivalent names count as equal.
    std::unordered_map<Uuid, std::string> owners;
    std::unordered_set<std::string> rosterNames;
    for (const auto& a : identities) {
        if (auto it = owners.find(a.id); it != owners.end())
            add(K::duplicateID, a.rosterName,
                "id " + a.id.uuidString() + " is already held by " + it->second);
        else
            owners.emplace(a.id, a.rosterName);
        if (!rosterNames.insert(text::nfc(a.rosterName)).second)
            add(K::duplicateRosterName, a.rosterName, "roster name appears more than once");
    }

    // 3. Alternate identifiers.
    for (const auto& a : identities)
        for (const auto& alt : a.alternateIDs)
            if (auto it = owners.find(alt); it != owners.end())
                add(K::alternateIDCollidesWithPrimary, a.rosterName,
                    "alternate id " + alt.uuidString() + " is the primary id of " + it->second);

    // 4. Required content.
    for (const auto& a : identities) {
        const std::pair<const char*, const std::string*> texts[] = {
            {"canonicalDisplayName", &a.canonicalDisplayName},
            {"rosterName", &a.rosterName},
            {"department", &a.department},
            {"title", &a.title},
            {"mission", &a.mission}};
        for (const auto& [field, value] : texts)
            if (text::trimmed(*value).empty())
                add(K::blankRequiredField, a.rosterName, std::string(field) + " is blank");
        const std::pair<const char*, bool> lists[] = {
            {"responsibilities", a.responsibilities.empty()},
            {"nonResponsibilities", a.nonResponsibilities.empty()},
            {"acceptedInputs", a.acceptedInputs.empty()},
            {"outputContract.requiredSections", a.outputContract.requiredSections.empty()},
            {"qualityChecklist", a.qualityChecklist.empty()},
            {"acceptsWorkFrom", a.acceptsWorkFrom.empty()},
            {"evidenceRules.acceptedSourceKinds", a.evidenceRules.acceptedSourceKinds.empty()},
            {"actionsRequiringApproval", a.actionsRequiringApproval.empty()}};
        for (const auto& [field, empty] : lists)
            if (empty)
                add(K::emptyRequiredList, a.rosterName, std::string(field) + " is empty");
    }

    // 5. Coordinator.
    std::vector<const AgentIdentity*> coordinators;
    for (const auto& a : identities)
        if (a.level == AgentLevel::coordinator)
            coordinators.push_back(&a);
    if (coordinators.empty()) {
        add(K::missingCoordinator, std::nullopt, "no identity has level .coordinator");
    } else if (coordinators.size() > 1) {
        std::vector<std::string> names;
        for (const auto* c : coordinators)
            names.push_back(c->canonicalDisplayName);
        add(K::multipleCoordinators, std::nullopt,
            "found " + std::to_string(coordinators.size()) + ": " + joined(names, ", "));
    } else if (coordinators[0]->escalatesTo) {
        add(K::coordinatorHasEscalation, coordinators[0]->rosterName,
            "the main coordinator must not escalate to anyone");
    }
    const AgentIdentity* mainCoordinator = coordinators.empty() ? nullptr : coordinators[0];

    // 6. Registry.
    if (identities.empty())
        return defects;
    const AgentIdentityRegistry registry(identities);

    // 7. Escalation.
    for (const auto& a : identities) {
        if (a.level == AgentLevel::coordinator)
            continue;
        if (!a.escalatesTo) {
            add(K::missingEscalationTarget, a.rosterName,
                "only the main coordinator may have no escalation target");
        } else if (!registry.identity(*a.escalatesTo)) {
            add(K::undefinedDelegationTarget, a.rosterName,
                "escalatesTo " + a.escalatesTo->uuidString() + " matches no identity");
        } else if (mainCoordinator) {
            const auto chain = registry.escalationChain(a);
            const bool reaches = std::any_of(chain.begin(), chain.end(), [&](const auto& c) {
                return c.id == mainCoordinator->id;
            });
            if (!reaches) {
                std::vector<std::string> names{a.canonicalDisplayName};
                for (const auto& c : chain)
                    names.push_back(c.canonicalDisplayName);
                add(K::escalationDoesNotReachCoordinator, a.rosterName,
                    "escalation chain " + joined(names, arrow) +
                        " never reaches the main coordinator");
            }
        }
    }

    // 8. Delegation.
    for (const auto& a : identities) {
        for (const auto& target : a.mayDelegateTo) {
            if (target == a.id)
                add(K::selfDelegation, a.rosterName, "delegates to itself");
            const auto* found = registry.identity(target);
            if (!found)
                add(K::undefinedDelegationTarget, a.rosterName,
                    "mayDelegateTo " + target.uuidString() + " matches no identity");
            else if (found->lifecycle == AgentLifecycleState::retired)
                add(K::retiredAgentStillReferenced, a.rosterName,
                    "delegates to retired agent " + found->canonicalDisplayName);
        }
        if (a.level == AgentLevel::specialist && !a.mayDelegateTo.empty())
            add(K::specialistDelegates, a.rosterName,
                "a specialist is a leaf and must not hold a delegation allowlist");
    }

    // 9. Cycles.
    for (auto& d : delegationCycles(identities))
        defects.push_back(std::move(d));

    // 10. Credentials and capability form.
    for (const auto& a : identities) {
        for (const auto& value : a.scannableStrings()) {
            if (value.empty())
                continue;
            if (auto label = AgentSecretScanner::firstMatch(value))
                add(K::secretShapedValue, a.rosterName,
                    "value matches " + *label + " \u2014 an identity may never carry a credential");
        }
        for (const auto& capability : a.requestedCapabilities)
            if (!isWellFormedCapability(capability))
                add(K::capabilityLooksLikeCredential, a.rosterName,
                    "'" + capability + "' is not a capability id of the form 'connector.action'");
    }
    return defects;
}

std::vector<AgentIdentityDefect> AgentIdentityValidation::delegationCycles(
    const std::vector<AgentIdentity>& identities) {
    std::unordered_map<Uuid, const std::vector<Uuid>*> delegates;
    std::unordered_map<Uuid, std::string> names;
    for (const auto& a : identities) {
        delegates.insert_or_assign(a.id, &a.mayDelegateTo);
        names.insert_or_assign(a.id, a.canonicalDisplayName);
    }
    enum class Mark { visiting, done };
    std::unordered_map<Uuid, Mark> marks;
    std::unordered_set<Uuid> reported;
    std::vector<AgentIdentityDefect> out;
    static const std::vector<Uuid> none;

    struct Frame {
        Uuid node;
        std::size_t next;
        std::vector<Uuid> path;
    };
    for (const auto& root : identities) {
        if (marks.count(root.id))
            continue;
        marks[root.id] = Mark::visiting;
        std::vector<Frame> stack{{root.id, 0, {root.id}}};
        while (!stack.empty()) {
            auto& frame = stack.back();
            const auto it = delegates.find(frame.node);
            const auto& list = it == delegates.end() ? none : *it->second;
            if (frame.next >= list.size()) {
                marks[frame.node] = Mark::done;
                stack.pop_back();
                continue;
            }
            const Uuid delegate = list[frame.next++];
            const auto mark = marks.find(delegate);
            if (mark == marks.end()) {
                marks[delegate] = Mark::visiting;
                auto path = frame.path;
                path.push_back(delegate);
                stack.push_back({delegate, 0, std::move(path)});
            } else if (mark->second == Mark::visiting && reported.insert(delegate).second) {
                auto path = frame.path;
                path.push_back(delegate);
                const auto start = std::find(path.begin(), path.end(), delegate);
                std::vector<std::string> cycleNames;
                for (auto p = start; p != path.end(); ++p)
                    if (auto n = names.find(*p); n != names.end())
                        cycleNames.push_back(n->second);
                const auto subject =
                    names.count(delegate) ? std::optional(names[delegate]) : std::nullopt;
                out.push_back({K::delegationCycle, subject,
                               "delegation cycle: " + joined(cycleNames, arrow)});
            }
        }
    }
    return out;
}

}  // namespace velnor
