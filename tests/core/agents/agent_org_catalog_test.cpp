/*
 * Checks a fixed organisation roster from several sides: its size and order, name and alias
 * lookups, derived avatars and identifiers, the data of each report, value hashing, and the rules
 * a roster has to keep. Most tests read the shared catalog through static calls and compare it
 * with literals written here, so an intended roster edit has to be repeated in the matching
 * expectations. The rule test instead copies the compiled roster, spoils the copy and asks a new
 * roster object what is broken. The last test starts a separate process, because the catalog must
 * answer there with a resources directory that holds no roster.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unordered_set>

#include "core/agents/agent_org_catalog.h"
#include "core/platform/storage/resource_bundle.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

// Positions in the flat member list follow from the department sizes. Coordination is a lead plus
// two reports and fills 0 to 2, Engineering is a lead plus 29 reports and fills 3 to 32, so
// Product starts at 33. The twelve departments after Coordination share the remaining 360 members.
TEST(AgentOrgCatalog, ShipsThirteenDepartmentsOfThreeHundredSixtyThreeAgents) {
    const auto& deps = AgentOrgCatalog::departments();
    // This is an assertion that ends the test on failure, because front() and back() have no
    // defined result on an empty vector.
    ASSERT_EQ(deps.size(), 13u);
    EXPECT_EQ(deps.front().name, "Coordination");
    EXPECT_EQ(deps.back().name, "People");
    const auto members = AgentOrgCatalog::allMembers();
    // Guards the fixed indexes below in the same way: with a shorter list they would read past the
    // end.
    ASSERT_EQ(members.size(), 363u);
    EXPECT_EQ(members[0].name, "Oskel");
    EXPECT_EQ(members[0].role, "Workspace coordinator");
    EXPECT_EQ(members[0].presence, AgentPresence::working);
    // Position 3 is the Engineering lead, 33 the Product lead.
    EXPECT_EQ(members[3].role, "Engineering lead");
    EXPECT_EQ(members[33].role, "Product lead");
    // Roles are the organisation's own titles, word for word.
    EXPECT_EQ(members[36].role, "Spec writer");
    // Position 36 is the third Product report: the lead sits at 33 and the reports follow from 34.
    // Comparing the whole set means an additional capability fails the test just as a missing one
    // does.
    EXPECT_EQ(members[36].grantedCapabilities, std::set<std::string>{"drive.read"});
}

// Lookup is sensitive to case and to surrounding spaces, so callers have to pass the name as the
// roster spells it. An unknown name is an ordinary answer and not an error: the pointer lookups
// give null, the grants come back as an empty set, and the charter tests as false.
TEST(AgentOrgCatalog, LooksNamesUpExactly) {
    EXPECT_EQ(AgentOrgCatalog::department("Oskel")->name, "Coordination");
    EXPECT_EQ(AgentOrgCatalog::department("oskel"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::department(" Oskel"), nullptr);
    // Exact, but a canonically equivalent spelling is the same name: the Kelvin sign is a K.
    EXPECT_EQ(AgentOrgCatalog::member("\u212Aestra"), AgentOrgCatalog::member("Kestra"));
    EXPECT_NE(AgentOrgCatalog::member("Kestra"), nullptr);
    // The head of the first department has no manager. The result is the same null that an unknown
    // name gives below, so null alone does not tell a caller whether the name exists.
    EXPECT_EQ(AgentOrgCatalog::manager("Oskel"), nullptr);
    const auto& coordination = AgentOrgCatalog::departments()[0];
    // Reports are taken by position and only the expected manager is spelled out, so renaming a
    // report does not disturb this check. The manager of a report is the lead of its own
    // department.
    EXPECT_EQ(AgentOrgCatalog::manager(coordination.reports[1].name)->name, "Oskel");
    const auto& engineering = AgentOrgCatalog::departments()[1];
    EXPECT_EQ(AgentOrgCatalog::manager(engineering.reports[5].name)->name, engineering.lead.name);
    EXPECT_EQ(AgentOrgCatalog::manager("Nobody"), nullptr);
    // Sets compare by content, so the order in which the two capabilities are written does not
    // matter.
    EXPECT_EQ(AgentOrgCatalog::grants("Oskel"),
              (std::set<std::string>{"search.web", "search.fetch_url"}));
    EXPECT_TRUE(AgentOrgCatalog::grants("Nobody").empty());
    EXPECT_FALSE(AgentOrgCatalog::charter("Nobody"));
    EXPECT_EQ(*AgentOrgCatalog::charter("Oskel"),
              "Routes incoming work to the right department and keeps ownership visible across "
              "every open thread.");
}

// An alias leads to a roster member whose own name may be quite different, which is why the checks
// look at the role. Aliases are matched with exact case, like names, and a name already on the
// roster resolves to its own member.
TEST(AgentOrgCatalog, ResolvesTemplateAliasesOnce) {
    const auto* mail = AgentOrgCatalog::resolveAgent("Email Agent");
    // Stops here on null, since the next line dereferences the pointer.
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->role, "Mailbox operator");
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("email agent"), nullptr);
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("Oskel")->name, "Oskel");
    EXPECT_EQ(AgentOrgCatalog::resolveAgent("Candidate Brief Agent")->role, "Digest writer");
    // Pins the size of the alias table, so adding or dropping an alias needs a change here too.
    EXPECT_EQ(AgentOrgCatalog::templateAgentAliases().size(), 54u);
}

// The avatar depends on where a member stands in the flat list, so inserting or moving a member
// can change the avatars of those after it. The expected numbers fit position times 9, wrapped at
// 40: position 1 gives 9, position 3 gives 27, and position 6 gives 54, which wraps to 14.
// Positions 0 and 6 share the silk family but differ in number.
TEST(AgentOrgCatalog, CuratedAvatarFollowsRosterPosition) {
    const auto members = AgentOrgCatalog::allMembers();
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[0].name),
              (CuratedAvatar{AvatarFamily::silk, 0}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[1].name),
              (CuratedAvatar{AvatarFamily::flare, 9}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[3].name),
              (CuratedAvatar{AvatarFamily::bloom, 27}));
    EXPECT_EQ(AgentOrgCatalog::curatedAvatar(members[6].name),
              (CuratedAvatar{AvatarFamily::silk, 14}));
    // An unknown name has no position, so it gets no avatar and no default one either.
    EXPECT_FALSE(AgentOrgCatalog::curatedAvatar("Nobody"));
}

// These identifiers are computed from text alone, so the same text must give the same value in
// each run. A change in the computation would give existing members new identities, which is what
// the literal values guard against.
TEST(AgentOrgCatalog, StableUUIDMatchesPublishedExampleAndBits) {
    // The first eight bytes are the 64-bit FNV-1a hash of the text with the version put in. For
    // "abc" the hash is e71fa2190541574b; the high half of its seventh byte, 57, is replaced by 4,
    // giving 47 and so the group 474B. The fourth group starts with 9, binary 1001, whose top two
    // bits 10 are the variant.
    EXPECT_EQ(AgentOrgCatalog::stableUUID("abc").uuidString(),
              "E71FA219-0541-474B-984C-74EE1F014E20");
    // The empty text starts from the FNV offset basis cbf29ce484222325, version bits applied.
    EXPECT_EQ(AgentOrgCatalog::stableUUID("").uuidString().substr(0, 18), "CBF29CE4-8422-4325");
    for (const auto& m : AgentOrgCatalog::allMembers()) {
        const auto id = AgentOrgCatalog::memberID(m.name);
        // The high four bits of byte 6 hold the UUID version, which has to read 4 whatever the
        // hash put there.
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        // The top two bits of byte 8 hold the variant. Binary 10 is the standard UUID layout, and
        // shifted down by six it reads 2.
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
    }
    // A member's identifier comes from its name behind a fixed prefix, so the prefix is as much a
    // part of the identity as the name. Changing either gives a different identifier, while role,
    // charter and presence are not in the hashed text.
    EXPECT_EQ(AgentOrgCatalog::memberID("Oskel"), AgentOrgCatalog::stableUUID("agent-org:Oskel"));
}

// Every report of every department, in roster order, by role with its presence and grant: a
// mark moved from one report to another keeps every total and still fails here.
TEST(AgentOrgCatalog, EachReportHasItsOwnPresenceAndGrants) {
    // One department as compact text that the loop below takes apart. Both views point into string
    // literals, which live as long as the program, so nothing here has to own the characters.
    struct Listed {
        std::string_view department;
        std::string_view reports;  // "Role (working) [web]; ..." -- unmarked is online, no grants
    };
    // The order has to match the catalog, for departments and for the reports inside each, because
    // the comparison goes by index. Adjacent literals join into one string, so a line that is
    // continued must end in "; " with the space. Without that space two reports would merge into
    // one entry and the count check would fail. A presence mark comes before a grant mark, and an
    // entry carries at most one of each.
    const std::vector<Listed> listed{
        {"Coordination", "Intake deputy; Escalation deputy"},
        {"Engineering",
         "Backend engineer; Incident commander (working); Release gatekeeper; "
         "Code reviewer; Build engineer (working); CI runner (working); "
         "Infrastructure engineer; Reliability engineer; API maintainer [drive]; "
         "Mobile engineer; Frontend engineer; Performance engineer; "
         "Security engineer [web]; Database engineer; Platform engineer; Test automation; "
         "Dependency steward [web]; Migration engineer; Observability engineer (away); "
         "Accessibility engineer [web]; Search engineer; Payments engineer; "
         "Notifications engineer; Caching engineer; Networking engineer; "
         "Developer experience [drive]; Build cache owner; Feature flag owner; "
         "Environment steward"},
        {"Product",
         "Roadmap planner; Demand analyst [web]; Spec writer [drive]; "
         "Beta program lead (working); Pricing analyst (working) [web]; "
         "Product analytics (working); Launch checklist owner; Feature intake; "
         "Packaging strategist [web]; Discovery interviewer; Requirements editor [drive]; "
         "Backlog groomer; Release notes owner [drive]; Metric definitions; "
         "Adoption tracker; Localization planner; Trial conversion owner; "
         "Feedback synthesizer; Integration planner [web]; Onboarding flow owner; "
         "Deprecation planner (away); Beta feedback triage; Churn signal owner; "
         "Accessibility requirements [web]; Partner product owner; Mobile product owner; "
         "Enterprise requirements [drive]; Pilot program manager; Dependency mapper"},
        {"Design",
         "Interface designer (working); Brand designer; Motion designer (working); "
         "Design system owner (working); Icon designer; Illustration lead [drive]; "
         "Prototyper; Research synthesizer [drive]; Interaction designer; UX writer; "
         "Visual QA; Typography owner; Responsive layout owner; Color system owner; "
         "Design operations [drive]; Accessibility reviewer [web]; "
         "Presentation designer [drive]; Email template designer; "
         "Marketing site designer; Onboarding designer; Data visualization designer; "
         "Design critique host [calendar]; Component librarian; "
         "Design token owner [drive]; Asset librarian [drive]; Print collateral designer; "
         "Localization design; Sound designer; Design intake coordinator (away)"},
        {"Marketing",
         "Paid media buyer (working); SEO strategist [web]; Content editor; "
         "Influencer partnerships [web]; Lifecycle copywriter; Claims reviewer; "
         "Launch marketer (working); Email campaign manager (working) [email]; "
         "Social scheduler; Press outreach [email]; Webinar producer; "
         "Analyst relations [web]; Landing page tester; Blog production; "
         "Conversion experiments; Community manager; Event coordinator [calendar]; "
         "Newsletter producer [email]; Podcast producer (away); "
         "Case study writer [drive]; Ad creative reviewer; Brand voice editor; "
         "Affiliate manager; Partner co-marketing; Video producer; "
         "Keyword researcher [web]; Attribution analyst; Customer story scout [web]; "
         "Field marketing"},
        {"Sales & Success",
         "Fundraising operations [drive]; Pipeline manager (working); Deal desk analyst; "
         "Onboarding handoff; Outbound prospector (working) [email]; "
         "Discovery call prep [web]; Renewal manager (working); Quote builder; "
         "Expansion analyst; Demo builder; QBR preparer [drive]; "
         "Territory planner (away); Onboarding coach; Retention specialist; "
         "Reference program manager; Lead router; Proposal writer [drive]; "
         "Objection handler [web]; Trial nurture owner; Forecast roll-up; "
         "Account researcher [web]; Channel partner manager [web]; Approval router; "
         "Success plan owner; Usage review analyst; Sponsor briefing writer [drive]; "
         "Implementation planner [drive]; Advocacy program lead; "
         "Win-loss interviewer [web]"},
        {"Research",
         "Competitive analyst (working) [web]; Universal search (working) [web]; "
         "Digest writer [web]; Source auditor [web]; User interviewer (working); "
         "Survey designer [web]; Market sizer [web]; Literature scout [web]; "
         "Patent scanner [web]; Analyst report reader [web]; Transcript coder [drive]; "
         "Synthesis writer [drive]; Concept tester; Usability tester; "
         "Diary study runner (away); Segmentation researcher [web]; "
         "Persona maintainer [drive]; Field study coordinator; "
         "Participant recruiter [email]; Source scout [web]; Trend spotter [web]; "
         "Benchmark researcher [web]; Feedback taxonomy owner [drive]; "
         "Contextual inquiry; Repository owner [drive]; Insight librarian [drive]; "
         "Study scheduler [calendar]; Competitive teardown [web]; Research operations"},
        {"Operations",
         "Inventory planner; Logistics coordinator (working); "
         "Mailbox operator (working) [email]; Interview scheduler (working) [calendar]; "
         "Vendor manager [web]; Procurement analyst [web]; Facilities coordinator; "
         "Process documenter [drive]; Purchase order clerk; Shipment tracker; "
         "Fulfillment liaison; Supply reordering; Asset tracker; Access provisioning; "
         "Runbook keeper [drive]; Travel booker [calendar]; "
         "Vendor renewal tracker [drive]; Certificate tracker [drive]; "
         "Freight cost auditor; Capacity planner; Safety checklist owner; "
         "Event logistics (away); Repair scheduler [calendar]; Process trainer [drive]; "
         "Supplier scorecard; Returns processor; Freight negotiator [web]; "
         "Operations intake; Continuity planner [drive]"},
        {"Data",
         "Pipeline engineer (working); Dashboard builder (working); "
         "Data quality monitor (working); Experiment designer; Forecast modeler [web]; "
         "Metric catalog owner [drive]; Warehouse modeler; Cohort analyst; Job scheduler; "
         "Anomaly watcher; Schema steward; Report distributor [email]; "
         "Query librarian [drive]; Lineage tracker; Sampling auditor; "
         "Experiment readouts [drive]; Tracking plan owner; Retention analyst; "
         "Funnel analyst; Data access reviewer; Batch job monitor; "
         "Backfill runner (away); Streaming ingest owner; Data cleanup; "
         "Notebook reviewer [drive]; KPI reporting [drive]; Query tuner; "
         "Data dictionary editor [drive]; Alert threshold owner"},
        {"Finance",
         "Accounts receivable (working) [email]; Accounts payable; "
         "Payroll runner (working); Budget owner; FP&A analyst; Audit preparer [drive]; "
         "Expense auditor; Revenue recognition [drive]; Invoice matcher; "
         "Tax filing preparer (away) [web]; Payment scheduler; Cash flow forecaster; "
         "Commission calculator; Spend policy checker; Capital request reviewer; "
         "Bank reconciliation; Close checklist owner (working) [drive]; "
         "Unit economics analyst [drive]; Billing operations; Collections escalation; "
         "Refund processor; Headcount cost planner; Board pack preparer [drive]; "
         "Currency exposure [web]; Deferred revenue clerk; Fixed asset register; "
         "Runway modeler; Sales tax analyst [web]; Spend analyzer"},
        {"Legal & Risk",
         "Contract redliner (working) [drive]; Privacy reviewer (working) [drive]; "
         "Compliance auditor (working) [drive]; IP docketing; Regulatory filings [web]; "
         "NDA processor; Vendor risk assessor [web]; Data agreement reviewer [drive]; "
         "Litigation hold owner; Policy librarian [drive]; Insurance claims; "
         "Subpoena responder (away); Trademark watcher [web]; Terms editor; "
         "Export control checker [web]; Accessibility compliance [web]; "
         "Security questionnaires [drive]; Records retention; License scanner [web]; "
         "Evidence collector [drive]; Breach notification; Employment counsel [web]; "
         "Contract archivist [drive]; Risk register owner; Sanctions screening [web]; "
         "Consent tracker; Corporate records [drive]; Dispute intake; Compliance trainer"},
        {"Support",
         "Escalation reviewer; Ticket triage (working); Macro writer [drive]; Bug intake; "
         "Knowledge base editor [drive]; Chat queue owner (working); CSAT analyst; "
         "Billing questions; First response owner (working); Status page updater; "
         "Severity classifier; Follow-up scheduler [calendar]; "
         "Known issues tracker [drive]; Feedback router; Enterprise liaison; "
         "Localized queue owner; Callback owner (away); Postmortem writer [drive]; "
         "Troubleshooting guides [drive]; Ticket tagging; Queue backlog owner; "
         "Reply tone reviewer; Outage communications [email]; "
         "Escalation log keeper [drive]; Forum moderator; "
         "Training session host [calendar]; Root cause tracker; SLA monitor; "
         "Support metrics reporter"},
        {"People",
         "Recruiting coordinator (working) [email]; Recruiting intake; Sourcer [web]; "
         "Interview scorecards [drive]; Offer letter drafter [drive]; "
         "Onboarding coordinator (working); Benefits administrator; Leave tracker; "
         "Performance cycle runner (working); Engagement survey owner; "
         "Handbook editor [drive]; Culture programs; Requisition tracker; "
         "Referral program owner; Compensation analyst [web]; Wellness programs; "
         "Career ladder maintainer [drive]; Manager coach; Exit interview writer; "
         "Immigration paperwork; Training catalog owner [drive]; Interview panel builder; "
         "Offer approvals; Org chart keeper; Orientation host [calendar]; "
         "Internal mobility; Recognition program; Policy communications [email]; "
         "Alumni program (away)"},
    };
    // Turns the short mark in square brackets into the full capability set. The "web" mark stands
    // for two capabilities that are granted together, the others for one each.
    const std::map<std::string, std::set<std::string>> grantMarks{
        {"web", {"search.web", "search.fetch_url"}},
        {"drive", {"drive.read"}},
        {"calendar", {"calendar.create_event"}},
        {"email", {"email.send"}},
    };
    const auto& departments = AgentOrgCatalog::departments();
    // Both lists are walked with one index, so their lengths have to agree before the loop starts.
    ASSERT_EQ(departments.size(), listed.size());
    for (std::size_t d = 0; d < listed.size(); ++d) {
        const auto& department = departments[d];
        // A wrong name ends the test at once. Going on would compare the reports of one department
        // with the list of another and bury the cause under many failures.
        ASSERT_EQ(department.name, listed[d].department);
        EXPECT_EQ(department.lead.presence, AgentPresence::working) << department.name;
        // Leads are not in the listing, so their rule stands here: each is working, and only the
        // lead of the first department holds a grant, the web pair. The other leads must have an
        // empty set.
        EXPECT_EQ(department.lead.grantedCapabilities,
                  d == 0 ? grantMarks.at("web") : std::set<std::string>{})
            << department.name;

        std::vector<std::string_view> entries;
        // Cuts the text at each "; ". For "Intake deputy; Escalation deputy" the separator is
        // found at 13, so the first entry is characters 0 to 12 and the rest starts at 15. The
        // second search finds nothing, and substr with npos as its length takes everything that is
        // left.
        for (auto rest = listed[d].reports; !rest.empty();) {
            const auto end = rest.find("; ");
            entries.push_back(rest.substr(0, end));
            // The test for npos is what ends the loop. Adding 2 to npos wraps round to 1, so
            // without it the last entry would be cut again and again, one character shorter each
            // time.
            rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
        }
        // Has to hold before the inner loop, which indexes the department's reports by the number
        // of parsed entries.
        ASSERT_EQ(department.reports.size(), entries.size()) << department.name;
        for (std::size_t r = 0; r < entries.size(); ++r) {
            // Copied into a std::string because the pieces cut from it below are compared with
            // strings and used as keys of the map of marks.
            const std::string entry(entries[r]);
            const auto& report = department.reports[r];
            // The role ends at whichever mark comes first. In "Pricing analyst (working) [web]"
            // the marks are found at 15 and 25, so the first 15 characters are the role. A mark
            // that is absent gives npos, the largest value, so the minimum ignores it; with no
            // marks at all the whole entry is the role.
            EXPECT_EQ(report.role, entry.substr(0, std::min(entry.find(" ("), entry.find(" ["))));
            // An entry without a presence mark has to be online. No entry can ask for offline, so
            // a member in that state fails here.
            const auto presence =
                entry.find("(working)") != std::string::npos ? AgentPresence::working
                : entry.find("(away)") != std::string::npos  ? AgentPresence::away
                                                             : AgentPresence::online;
            EXPECT_EQ(report.presence, presence) << entry;
            // Stays empty when the entry has no square bracket, so a grant on an unmarked report
            // fails as well.
            std::set<std::string> grants;
            // Takes the text between the brackets. In "API maintainer [drive]" they stand at 15
            // and 21, so five characters from 16 give "drive". A misspelt mark makes at() throw,
            // which fails the test instead of passing as "no grants".
            if (const auto open = entry.find('['); open != std::string::npos)
                grants = grantMarks.at(entry.substr(open + 1, entry.find(']') - open - 1));
            EXPECT_EQ(report.grantedCapabilities, grants) << entry;
        }
    }
}

// Members and departments are value keys: equal ones hash equally, and each field takes part.
TEST(AgentOrgCatalog, MembersAndDepartmentsHashByEveryField) {
    const auto& engineering = AgentOrgCatalog::departments()[1];
    // Taken by value, as the unchanged reference for the edits below. This is the API maintainer,
    // who is online and holds only "drive.read", so setting offline, adding "email.send" and
    // clearing the grants are all real changes.
    const AgentOrgMember member = engineering.reports[8];  // holds a grant
    // If the set were empty, the "no capabilities" edit would change nothing and its check would
    // fail for a misleading reason.
    ASSERT_FALSE(member.grantedCapabilities.empty());
    EXPECT_EQ(AgentOrgMember(member).hashValue(), member.hashValue());

    // One edit for each field, with a label for the failure message. A field added to the member
    // needs an entry here, or nothing would notice that the hash leaves it out.
    const std::vector<std::pair<const char*, std::function<void(AgentOrgMember&)>>> memberEdits{
        {"name", [](AgentOrgMember& m) { m.name += "a"; }},
        {"role", [](AgentOrgMember& m) { m.role += "!"; }},
        {"charter", [](AgentOrgMember& m) { m.charter = "Keeps a different thing."; }},
        {"presence", [](AgentOrgMember& m) { m.presence = AgentPresence::offline; }},
        {"capabilities", [](AgentOrgMember& m) { m.grantedCapabilities.insert("email.send"); }},
        {"no capabilities", [](AgentOrgMember& m) { m.grantedCapabilities.clear(); }},
    };
    for (const auto& [what, edit] : memberEdits) {
        // Starts from a fresh copy each time, so a difference in the hash comes from this one edit
        // and not from an earlier one.
        AgentOrgMember changed = member;
        edit(changed);
        EXPECT_NE(changed.hashValue(), member.hashValue()) << what;
    }
    // A text moved from one field to the next is a different member.
    AgentOrgMember a{"Ab", "Cd", "x"}, b{"A", "bCd", "x"};
    // Run together, the fields of both members read "AbCdx". A hash that fed in the texts without
    // marking where each one ends would not tell them apart.
    EXPECT_NE(a.hashValue(), b.hashValue());

    EXPECT_EQ(AgentOrgDepartment(engineering).hashValue(), engineering.hashValue());
    // These edits also reach inside the nested members: a change in the lead or in one report far
    // down the list has to alter the department's hash. Swapping two reports keeps the same set of
    // members, so it shows that order counts too.
    const std::vector<std::pair<const char*, std::function<void(AgentOrgDepartment&)>>>
        departmentEdits{
            {"name", [](AgentOrgDepartment& d) { d.name += " Two"; }},
            {"lead", [](AgentOrgDepartment& d) { d.lead.presence = AgentPresence::away; }},
            {"a report", [](AgentOrgDepartment& d) { d.reports[20].role += "!"; }},
            {"report order", [](AgentOrgDepartment& d) { std::swap(d.reports[0], d.reports[1]); }},
            {"one report fewer", [](AgentOrgDepartment& d) { d.reports.pop_back(); }},
        };
    for (const auto& [what, edit] : departmentEdits) {
        AgentOrgDepartment changed = engineering;
        edit(changed);
        EXPECT_NE(changed.hashValue(), engineering.hashValue()) << what;
    }

    // Uses the types as real keys, which needs hashing and equality to agree. A hash collision
    // alone cannot shrink the set, so 363 entries mean that no two members are equal.
    std::unordered_set<AgentOrgMember> members;
    for (const auto& m : AgentOrgCatalog::allMembers())
        members.insert(m);
    EXPECT_EQ(members.size(), 363u);
    // The key is a separate copy, so finding it shows that lookup goes by value and not by
    // address.
    EXPECT_TRUE(members.contains(member));
    const auto& all = AgentOrgCatalog::departments();
    const std::unordered_set<AgentOrgDepartment> departments(all.begin(), all.end());
    EXPECT_EQ(departments.size(), 13u);
    EXPECT_TRUE(departments.contains(engineering));
}

// The compiled roster keeps every rule of the organisation, and breaking any one of them is
// named: a bad edit of the roster document fails here, not in the program.
TEST(AgentOrgRoster, TheCompiledRosterKeepsTheOrganisationRules) {
    // A roster object of its own, whose departments and aliases serve as the starting point for
    // each case below.
    const AgentOrgRoster shipped = AgentOrgRoster::compiled();
    // An empty result means that no rule is broken. This has to hold first, since otherwise the
    // spoiled copies below would prove nothing about their edits.
    EXPECT_EQ(shipped.brokenRule(), std::nullopt);

    using Departments = std::vector<AgentOrgDepartment>;
    using Aliases = std::unordered_map<std::string, std::string>;
    // One way to spoil the roster. The edit receives both containers because some rules concern
    // departments and others the aliases; each case leaves the one it does not need unnamed.
    struct Case {
        const char* what;
        std::function<void(Departments&, Aliases&)> edit;
    };
    // Each edit is meant to upset one rule while the rest of the roster stays as compiled. Several
    // use the fourth Product report, which is working and holds no grant: marking it away moves
    // one member between the presence totals, and giving it the web pair raises the grant totals.
    // "OSKEL" clashes with the first lead only when case is ignored, and swapping two departments
    // keeps all names and totals but breaks the order.
    const std::vector<Case> cases{
        {"short name", [](Departments& d, Aliases&) { d[1].reports[0].name = "Al"; }},
        {"non-letter name", [](Departments& d, Aliases&) { d[1].reports[0].name = "Al-x"; }},
        {"duplicate name ignoring case",
         [](Departments& d, Aliases&) { d[1].reports[0].name = "OSKEL"; }},
        {"renamed coordinator", [](Departments& d, Aliases&) { d[0].lead.name = "Velnor"; }},
        {"short charter", [](Departments& d, Aliases&) { d[2].reports[3].charter = "Does work."; }},
        {"two sentences",
         [](Departments& d, Aliases&) {
             d[2].reports[3].charter =
                 "Writes the plan. Then it reviews every section of the plan with the team again.";
         }},
        {"repeated charter",
         [](Departments& d, Aliases&) { d[2].reports[3].charter = d[2].reports[4].charter; }},
        {"unknown grant",
         [](Departments& d, Aliases&) { d[2].reports[3].grantedCapabilities = {"root"}; }},
        {"presence totals",
         [](Departments& d, Aliases&) { d[2].reports[3].presence = AgentPresence::away; }},
        {"grant totals",
         [](Departments& d, Aliases&) {
             // Both capabilities are ones the roster already uses, so this case is about how many
             // members hold them, unlike the "root" case, where the name itself is unknown.
             d[2].reports[3].grantedCapabilities = {"search.web", "search.fetch_url"};
         }},
        {"missing report",
         [](Departments& d, Aliases&) { d[5].reports.erase(d[5].reports.begin()); }},
        {"department order", [](Departments& d, Aliases&) { std::swap(d[1], d[2]); }},
        {"alias to a lead", [](Departments&, Aliases& a) { a["Email Agent"] = "Oskel"; }},
        {"alias key is a roster name",
         [](Departments&, Aliases& a) { a["Oskel"] = a["Email Agent"]; }},
    };
    for (const auto& c : cases) {
        // Plain auto makes a copy even if the accessor returns a reference, so edits never reach
        // the compiled roster and the cases do not depend on their order.
        auto departments = shipped.departments();
        auto aliases = shipped.templateAgentAliases();
        c.edit(departments, aliases);
        // Asks only that some rule is reported as broken. The label is printed on failure and is
        // not compared with the rule that comes back.
        EXPECT_NE(AgentOrgRoster(departments, aliases).brokenRule(), std::nullopt) << c.what;
    }
}

// The organisation is part of the program: a resources folder without the roster document
// changes nothing. Run in a fresh process, so that nothing was looked up before.
TEST(AgentOrgCatalogDeathTest, TheRosterNeedsNoFileAtRunTime) {
    // In this style the child starts the test program again and runs this test from its beginning,
    // instead of continuing from a fork of the parent. A forked child would inherit a catalog that
    // the parent had already loaded, and the check would then prove nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::TempDir resources;
    const char* before = std::getenv(ResourceBundle::kResourcesDirectoryVariable);
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the same variable. The optional keeps "not set" apart from "set to an empty text".
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv(ResourceBundle::kResourcesDirectoryVariable, resources.path().c_str(), 1);
    // The variable is changed before this point, so the child sees the replaced directory when it
    // first touches the catalog. The child writes to stderr because that is the stream matched
    // against the pattern, and it must end with code 0, so a crash during lookup fails the test
    // too.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "agents %zu, first %s\n", AgentOrgCatalog::allMembers().size(),
                         AgentOrgCatalog::allMembers().front().name.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "agents 363, first Oskel");
    // The environment belongs to the whole process, so the old state is put back for the tests
    // that follow. A variable that was absent is removed, since an empty value would not be the
    // same as none.
    if (saved)
        ::setenv(ResourceBundle::kResourcesDirectoryVariable, saved->c_str(), 1);
    else
        ::unsetenv(ResourceBundle::kResourcesDirectoryVariable);
}

}  // namespace
}  // namespace velnor
