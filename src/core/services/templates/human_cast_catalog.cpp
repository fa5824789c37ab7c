/*
 * Keeps the cast in one table and finds its members by full name or by role. The table is built on
 * first use and stays for the life of the program; each index is built on the first look-up of its
 * sort and holds views and pointers into that table, so the table must not change afterwards. A
 * repeated name or role ends the program when the index over it is built. The remaining functions
 * derive a workspace member and a short name from an entry.
 */
#include "core/services/templates/human_cast_catalog.h"

#include <unordered_map>

#include "core/agents/agent_org_catalog.h"

namespace velnor {

namespace {

using A = WorkspaceMember::AvatarStyle;

// Names and roles are keys as well as display text: each must occur once, and look-ups compare
// bytes, so an accented letter has to be passed exactly as stored. The name also feeds the
// identifier made in workspaceMember, so respelling it changes more than the label.
std::vector<HumanCastMember> makeCast() {
    // Rows 1-30 cycle pink, blue, orange, coral, yellow; each industry block of six ends in teku
    // and starts with its template's four preview faces.
    return {
        {"Nadia Velasquez", "Cofounder & CEO", A::pink},
        {"Arjun Mehta", "Cofounder & CTO", A::blue},
        {"Hannah Sorensen", "Head of product", A::orange},
        {"Sofia Marchetti", "Head of growth", A::coral},
        {"Maren Okafor", "Design lead", A::yellow},
        {"Jonah Whitfield", "Full-stack engineer", A::pink},
        {"Theo Castellanos", "Brand & content", A::blue},
        {"Rachel Abernathy", "Account executive", A::orange},
        {"Dr. Priya Ramanathan", "Data science", A::coral},
        {"Kenji Morimoto", "Infrastructure", A::yellow},
        {"Lena Fischer", "Customer success", A::pink},
        {"Marcus Oyelaran", "Finance & ops", A::blue},
        {"Yuki Tanabe", "Mobile engineer", A::orange},
        {"Grace Delacroix", "Support lead", A::coral},
        {"Omar Haddad", "Recruiting", A::yellow},
        {"Bianca Ferreira", "Marketing ops", A::pink},
        {"Daniel Achterberg", "Legal & compliance", A::blue},
        {"Tobias Lindqvist", "Founding engineer", A::orange},
        {"Elliot Brandt", "Product manager", A::coral},
        {"Lukas Hoffmann", "ML engineer", A::yellow},
        {"Isabel Quintero", "Operations manager", A::pink},
        {"Samuel Adeyemi", "Partnerships", A::blue},
        {"Zoe Kaplan", "Community", A::orange},
        {"Amara Nwosu", "Quality engineering", A::coral},
        {"Camille Duarte", "User research", A::yellow},
        {"Victor Almeida", "Solutions engineer", A::pink},
        {"Jasmine Holloway", "Social media", A::blue},
        {"Nina Petrovic", "Lifecycle marketing", A::orange},
        {"Rosa Lindgren", "People operations", A::coral},
        {"Caleb Mwangi", "Fulfillment lead", A::yellow},
        // real-estate
        {"Diane Whitaker", "Managing broker", A::coral},
        {"Marco Bellini", "Listing agent", A::blue},
        {"Aisha Grant", "Buyer's agent", A::pink},
        {"Peter Novak", "Transaction coordinator", A::orange},
        {"Chloe Tran", "Marketing & listings", A::yellow},
        {"Harold Jensen", "Broker of record", A::teku},
        // pharma
        {"Dr. Elena Vasquez", "Medical affairs lead", A::blue},
        {"Graham Holt", "Regulatory affairs", A::coral},
        {"Dr. Ifeoma Chukwu", "Pharmacovigilance", A::pink},
        {"Brett Sandoval", "Commercial lead", A::orange},
        {"Mei Lin Zhou", "Clinical operations", A::yellow},
        {"Stefan Kowalski", "Quality assurance", A::teku},
        // life-sciences
        {"Dr. Hiro Nakamura", "Principal investigator", A::pink},
        {"Olivia Brennan", "Lab operations", A::blue},
        {"Ravi Subramanian", "Bioinformatics", A::coral},
        {"Freya Lindahl", "Assay development", A::orange},
        {"Tomás Ribeiro", "Study coordinator", A::yellow},
        {"Dr. Margaret Ashford", "Chief scientific officer", A::teku},
        // dentistry
        {"Dr. Laura Kim", "Practice owner, DDS", A::coral},
        {"Dr. Jamal Carter", "Associate dentist", A::blue},
        {"Tina Morales", "Office manager", A::pink},
        {"Kevin Walsh", "Treatment coordinator", A::orange},
        {"Patricia Gomez", "Insurance & billing", A::yellow},
        {"Megan Lowell", "Lead hygienist", A::teku},
        // hospitals
        {"Catherine Mbeki", "Chief medical officer", A::blue},
        {"Paul Henriksen", "Nursing director", A::coral},
        {"Sara Quinlan", "Patient flow manager", A::pink},
        {"Derek Osei", "Revenue cycle", A::orange},
        {"Ingrid Holm", "Quality & safety", A::yellow},
        {"Mateo Ruiz", "Emergency medicine", A::teku},
        // franchises
        {"Gloria Estevez", "Franchise owner", A::coral},
        {"Brandon Pike", "Multi-unit manager", A::blue},
        {"Leah Goldberg", "Field operations", A::pink},
        {"Andre Dubois", "Store manager", A::orange},
        {"Fatima Rahman", "Training & compliance", A::yellow},
        {"Connor Baptiste", "Franchisor field rep", A::teku},
    };
}

// The member pointer selects the key, so one body serves both the name and the role index. It
// copies no strings: the keys are views into the entries of all(), and the values point at those
// same entries.
template <auto Field>
std::unordered_map<std::string_view, const HumanCastMember*> indexBy() {
    std::unordered_map<std::string_view, const HumanCastMember*> index;
    // Both the range and the loop variable have to be references. With a copy of either, the
    // stored views and pointers would dangle once the loop is over.
    for (const auto& member : HumanCastCatalog::all()) {
        // Two members with one name or role would make look-ups ambiguous: a broken table.
        const bool inserted = index.emplace(member.*Field, &member).second;
        // On a clash emplace keeps the earlier entry and reports false, so without this stop the
        // later member could not be found. Unlike an assert, abort also acts in builds that define
        // NDEBUG.
        if (!inserted)
            std::abort();
    }
    return index;
}

}  // namespace

const std::vector<HumanCastMember>& HumanCastCatalog::all() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. Being local, it is also ready for a caller that runs during the static
    // initialisation of another source file.
    static const std::vector<HumanCastMember> cast = makeCast();
    return cast;
}

const HumanCastMember* HumanCastCatalog::member(std::string_view name) {
    // Building the index calls all(), so the table is complete before the index and is destroyed
    // after it. The pointers returned here stay valid until then, and callers do not own them.
    static const auto byName = indexBy<&HumanCastMember::name>();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const HumanCastMember* HumanCastCatalog::memberWithRole(std::string_view role) {
    // Separate from the name index: a repeated role stops the program on the first call here, not
    // at start-up or in member().
    static const auto byRole = indexBy<&HumanCastMember::role>();
    const auto it = byRole.find(role);
    return it == byRole.end() ? nullptr : it->second;
}

WorkspaceMember HumanCastCatalog::workspaceMember(const HumanCastMember& member,
                                                  std::optional<std::string> /*role*/) {
    // The identifier is derived from the prefix and the name alone, so a role or avatar can be
    // edited without affecting it. The values are matched to WorkspaceMember's fields by position;
    // name and role are both strings, so swapping them would still compile.
    return WorkspaceMember{AgentOrgCatalog::stableUUID(std::string(memberIDPrefix) + member.name),
                           member.name,
                           member.role,
                           member.avatarStyle,
                           WorkspaceMember::Presence::online,
                           false,
                           std::nullopt};
}

// The title is matched with its blank and removed once, so "Dr. Jane Doe" becomes "Jane" rather
// than "Dr.".
std::string HumanCastCatalog::firstName(std::string_view fullName) {
    constexpr std::string_view title = "Dr. ";
    if (fullName.starts_with(title))
        fullName.remove_prefix(title.size());
    // A name without a blank is returned whole, and an empty one stays empty.
    const auto blank = fullName.find(' ');
    return std::string(blank == std::string_view::npos ? fullName : fullName.substr(0, blank));
}

}  // namespace velnor
