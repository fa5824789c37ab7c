/*
 * Assembles the onboarding templates once and answers lookups on them. entries() supplies the
 * fixed presentation data, build() joins it by id with the channel trees of the compiled scripts,
 * and all() keeps the result for the rest of the program. templates() and find() both read that
 * one list. Default channel ids are written here while the nodes come from the scripts, so the two
 * must agree; isAdoptable() tests this for a single template.
 */
#include "core/services/templates/onboarding_template_catalog.h"

#include "core/services/templates/compiled_template_script.h"

namespace velnor {

namespace {

using A = WorkspaceMember::AvatarStyle;

// Fixes opacity at 1. The braces fill OnboardingColor by position, so the order of its fields
// matters here.
OnboardingColor rgb(double r, double g, double b) {
    return {r, g, b, 1};
}

// Holds one definition per connector, so templates that share a connector show the same symbol,
// label and colour. Changing a member here changes it in all the templates that name it.
struct Glyphs {
    OnboardingConnectorGlyph gmail{"envelope.fill", "Gmail", rgb(0.86, 0.27, 0.22)};
    OnboardingConnectorGlyph calendar{"calendar", "Calendar", rgb(0.22, 0.52, 0.94)};
    OnboardingConnectorGlyph google{"g.circle.fill", "Google", rgb(0.26, 0.52, 0.96)};
    OnboardingConnectorGlyph github{"chevron.left.forwardslash.chevron.right", "GitHub",
                                    rgb(0.13, 0.12, 0.13)};
    OnboardingConnectorGlyph intercom{"bubble.left.fill", "Intercom", rgb(0.33, 0.41, 0.92)};
    OnboardingConnectorGlyph zoom{"video.fill", "Zoom", rgb(0.16, 0.55, 0.98)};
    OnboardingConnectorGlyph analytics{"chart.bar.fill", "Analytics", rgb(0.94, 0.63, 0.11)};
    OnboardingConnectorGlyph crm{"person.2.fill", "CRM", rgb(0.91, 0.42, 0.29)};
    OnboardingConnectorGlyph mls{"house.fill", "MLS", rgb(0.20, 0.47, 0.65)};
    OnboardingConnectorGlyph docs{"doc.text.fill", "Documents", rgb(0.35, 0.42, 0.55)};
    OnboardingConnectorGlyph compliance{"checkmark.shield.fill", "Compliance",
                                        rgb(0.17, 0.53, 0.42)};
    OnboardingConnectorGlyph lab{"flask.fill", "LIMS", rgb(0.42, 0.31, 0.72)};
    // This member is the patient-record style glyph labelled Records; the bar chart symbol belongs
    // to analytics above.
    OnboardingConnectorGlyph chart{"waveform.path.ecg", "Records", rgb(0.79, 0.29, 0.34)};
    OnboardingConnectorGlyph billing{"creditcard.fill", "Billing", rgb(0.26, 0.44, 0.80)};
    OnboardingConnectorGlyph pos{"cart.fill", "POS", rgb(0.87, 0.51, 0.16)};
    OnboardingConnectorGlyph scheduling{"calendar.badge.clock", "Scheduling",
                                        rgb(0.31, 0.55, 0.86)};
};

// Fills a template from positional arguments. The human count, agent count and overflow share one
// integer type, so swapping them still compiles; keep the order id, title, summary, humans,
// avatars, agents, seeds, overflow. The channels stay empty until build() attaches them.
OnboardingTemplate entry(std::string id, std::string title, std::string summary,
                         std::int64_t humans, std::vector<A> avatars, std::int64_t agents,
                         std::vector<std::string> seeds, std::int64_t overflow,
                         std::vector<OnboardingConnectorGlyph> glyphs, OnboardingTemplateTint tint,
                         std::string defaultChannel) {
    OnboardingTemplate t;
    t.id = std::move(id);
    // The title serves as both tab and display title. It has to be copied here before the next
    // line moves from it, or the tab title could end up empty.
    t.tabTitle = title;
    t.displayTitle = std::move(title);
    t.summary = std::move(summary);
    // The counts are stored as given and are not checked against the lists. Real Estate, for
    // example, states 6 humans but lists 4 avatars, and Product states 8 agents beside 3 seeds and
    // an overflow of 3.
    t.humanCount = humans;
    t.humanAvatars = std::move(avatars);
    t.agentCount = agents;
    t.agentSeeds = std::move(seeds);
    t.agentOverflow = overflow;
    t.connectorGlyphs = std::move(glyphs);
    t.tint = tint;
    t.defaultChannelID = std::move(defaultChannel);
    return t;
}

// The first three numbers are the base colour and the last three the secondary one, both opaque.
OnboardingTemplateTint tint(double r1, double g1, double b1, double r2, double g2, double b2) {
    return {rgb(r1, g1, b1), rgb(r2, g2, b2)};
}

}  // namespace

// Lists the templates without their channels. The order carries through build() to the list
// callers get, where index 0 is ai-startup. Ids must be unique, since find() stops at the first
// match and the gallery state keys its immersed rooms and picked channels by id. A new template
// needs an entry here and a script with the same id in build().
std::vector<OnboardingTemplate> OnboardingTemplateCatalog::entries() {
    // Built on the first call and then kept; the entries below receive copies of its glyphs.
    static const Glyphs g;
    // In each entry the last argument is the id of the channel shown before anything is picked. It
    // must name a node in the matching script's tree, or shownChannel() returns null.
    return {
        entry("ai-startup", "AI Startup",
              "A cross-functional startup operating system that carries customer evidence "
              "through product, engineering, marketing, and launch.",
              4, {A::teku, A::pink, A::blue, A::orange}, 3,
              {"Product Strategy Agent", "Engineering Agent", "Marketing & Launch Agent"}, 0,
              {g.google, g.github, g.gmail}, tint(0.93, 0.89, 0.99, 1.0, 0.91, 0.94),
              "startup-all-hands"),
        entry(
            "marketing-agency", "Marketing Agency",
            "One client command center that folds paid, SEO, and influencer evidence into a "
            "single reviewed launch recommendation.",
            2, {A::pink, A::blue}, 4,
            {"Performance Marketing Agent", "SEO & Content Agent", "Influencer Partnerships Agent"},
            1, {g.google, g.analytics, g.gmail}, tint(0.87, 0.96, 0.90, 0.93, 0.98, 0.92),
            "agency-command-center"),
        entry("e-commerce", "E-Commerce",
              "Run purchasing, inventory, and supplier operations where every commitment change "
              "lands as evidence, not memory.",
              3, {A::blue, A::orange, A::pink}, 6,
              {"Inventory Planning Agent", "Demand Agent", "Logistics Agent"}, 3,
              {g.gmail, g.analytics, g.calendar, g.crm}, tint(0.89, 0.97, 0.89, 0.95, 0.99, 0.93),
              "shop-po-1048"),
        entry("product", "Product",
              "Turn repeated customer evidence into a scoped product opportunity, reviewed "
              "implementation, and verified release.",
              1, {A::blue}, 8, {"Support Review Agent", "Universal Search Agent", "Digest Agent"},
              3, {g.intercom, g.github}, tint(0.89, 0.91, 0.99, 0.95, 0.93, 0.99), "prod-features"),
        entry("fundraising", "Fundraising",
              "Move investor inbound through research, diligence, authority gates, and a fully "
              "verified close.",
              1, {A::teku}, 7, {"Email Agent", "Fundraising Operations Agent", "Research Agent"}, 2,
              {g.gmail, g.calendar, g.google}, tint(1.0, 0.93, 0.85, 1.0, 0.96, 0.90), "fund-root"),
        entry("hiring", "Hiring",
              "Structure applications, prepare evidence-backed candidate briefs, and coordinate "
              "approved interviews.",
              1, {A::blue}, 5,
              {"Recruiting Agent", "Recruiting Intake Agent", "Candidate Brief Agent",
               "Recruiting Audit Agent"},
              0, {g.gmail, g.calendar, g.crm}, tint(0.99, 0.90, 0.94, 1.0, 0.94, 0.96), "hire-hq"),
        entry("engineering", "Engineering",
              "Route incidents, reviews, and release gates through one room where status is "
              "evidence and rollback is always written down.",
              2, {A::blue, A::orange}, 5, {"Incident Agent", "Review Agent", "Release Gate Agent"},
              2, {g.github, g.zoom, g.calendar}, tint(0.88, 0.93, 0.98, 0.93, 0.96, 0.99),
              "eng-hq"),
        entry("marketing", "Marketing",
              "A CMO's operating room: lifecycle, content, paid, and brand run from one evidence "
              "base, and every claim is reviewed before anything goes public.",
              3, {A::pink, A::teku, A::blue}, 5,
              {"Lifecycle Agent", "Content Studio Agent", "Claims Review Agent"}, 2,
              {g.analytics, g.gmail, g.google}, tint(1.0, 0.90, 0.87, 1.0, 0.94, 0.90), "mkt-hq"),
        entry("sales", "Sales",
              "Keep pipeline truth in one place: inbound becomes evidence, deals carry their own "
              "records, and no message leaves without approval.",
              2, {A::blue, A::pink}, 5, {"Deal Desk Agent", "Pipeline Agent", "Handoff Agent"}, 2,
              {g.crm, g.gmail, g.calendar, g.zoom}, tint(1.0, 0.95, 0.83, 1.0, 0.97, 0.89),
              "sales-hq"),
        entry("real-estate", "Real Estate",
              "A brokerage where every listing, offer and closing carries its own record — "
              "including the deal that fell out of escrow and why.",
              6, {A::coral, A::blue, A::pink, A::orange}, 4,
              {"Listing Agent", "Showing Coordinator", "Transaction Agent"}, 1,
              {g.mls, g.gmail, g.calendar, g.docs}, tint(0.74, 0.79, 0.82, 0.82, 0.84, 0.86),
              "re-hq"),
        entry("pharma", "Pharma",
              "A brand team where regulatory, safety and commercial argue in one room — and the "
              "promotional claim that could not be substantiated does not ship.",
              6, {A::blue, A::coral, A::pink, A::orange}, 4,
              {"Regulatory Watch Agent", "Adverse Event Agent", "Promotional Review Agent"}, 1,
              {g.compliance, g.docs, g.gmail, g.calendar}, tint(0.76, 0.84, 0.78, 0.84, 0.88, 0.86),
              "ph-hq"),
        entry("life-sciences", "Life Sciences",
              "A research group carrying a study end to end — assay QC, sample custody, and the "
              "result that did not replicate, investigated rather than explained away.",
              6, {A::pink, A::blue, A::coral, A::orange}, 4,
              {"Protocol Agent", "Assay QC Agent", "Sample Chain Agent"}, 1,
              {g.lab, g.docs, g.analytics, g.gmail}, tint(0.80, 0.73, 0.81, 0.85, 0.81, 0.85),
              "ls-hq"),
        entry("dentistry", "Dentistry",
              "A practice running schedule, treatment plans and claims in one place — where the "
              "clinical call stays with the dentist and a declined plan is respected.",
              6, {A::coral, A::blue, A::pink, A::orange}, 4,
              {"Recall Agent", "Treatment Plan Agent", "Claims Agent"}, 1,
              {g.scheduling, g.billing, g.chart, g.gmail}, tint(0.72, 0.91, 0.92, 0.83, 0.90, 0.93),
              "dn-hq"),
        entry("hospitals", "Hospitals",
              "Hospital operations with flow, quality and revenue in one room — agents do the "
              "logistics, clinicians make every clinical call, and the initiative that failed "
              "gets rolled back.",
              6, {A::blue, A::coral, A::pink, A::orange}, 4,
              {"Bed Flow Agent", "Discharge Agent", "Safety Signal Agent"}, 1,
              {g.chart, g.scheduling, g.billing, g.compliance},
              tint(0.71, 0.78, 0.89, 0.82, 0.83, 0.90), "hs-hq"),
        entry("franchises", "Franchises",
              "Seven locations in one room — store P&L, labor, supply and brand audits, "
              "including the store that stayed broken after the easy fix.",
              6, {A::coral, A::blue, A::pink, A::orange}, 4,
              {"Store Audit Agent", "Supply Order Agent", "Labor Planning Agent"}, 1,
              {g.pos, g.analytics, g.scheduling, g.gmail}, tint(0.84, 0.79, 0.76, 0.88, 0.86, 0.84),
              "fr-hq"),
    };
}

// Joins entries and scripts by comparing each of the 15 entries with each of the 15 scripts. That
// is 225 short comparisons, done once because all() keeps the result.
std::vector<OnboardingTemplate> OnboardingTemplateCatalog::build() {
    namespace scripts = compiled_template_scripts;
    // The order in this array does not affect the result, because scripts are matched by
    // templateID and not by position. It may differ from the order in entries().
    static constexpr const CompiledTemplateScript* compiled[] = {
        &scripts::aiStartup,   &scripts::marketingAgency, &scripts::eCommerce,
        &scripts::product,     &scripts::fundraising,     &scripts::hiring,
        &scripts::engineering, &scripts::marketing,       &scripts::sales,
        &scripts::realEstate,  &scripts::pharma,          &scripts::lifeSciences,
        &scripts::dentistry,   &scripts::hospitals,       &scripts::franchises,
    };
    auto templates = entries();
    // The reference is needed so that the trees land in the returned list and not in copies. An
    // entry without a matching script keeps an empty channel list, so channel() finds nothing in
    // it and isAdoptable() is false. The inner loop runs on after a match, so with two scripts for
    // one id the later would win.
    for (auto& templ : templates)
        for (const auto* script : compiled)
            if (script->templateID == templ.id)
                templ.channels = script->channelTree();
    return templates;
}

const std::vector<OnboardingTemplate>& OnboardingTemplateCatalog::all() {
    // A function-local static is initialised on the first call, and the language makes that
    // initialisation thread-safe. The list is const from then on, so references to it and pointers
    // to its templates and channels stay valid until static objects are destroyed at exit.
    static const std::vector<OnboardingTemplate> templates = build();
    return templates;
}

const std::vector<OnboardingTemplate>& OnboardingTemplateCatalog::templates(
    const EnvironmentPolicy& /*policy*/) {
    // The policy has no influence here: the full list is returned whatever is passed.
    return all();
}

const OnboardingTemplate* OnboardingTemplateCatalog::find(std::string_view id) {
    // Ids are compared exactly, including case, so "AI-Startup" does not find "ai-startup". The
    // loop must bind by reference, because the address of the element is returned and a copy would
    // be gone after the call.
    for (const auto& templ : all())
        if (templ.id == id)
            return &templ;
    // An unknown id is a normal result, so callers have to check for null.
    return nullptr;
}

// Tells whether the template's default channel can be opened. For ai-startup this needs a node
// with the id "startup-all-hands" that is a channel or a surface; a group fails, as it does in
// pick().
bool OnboardingTemplateCatalog::isAdoptable(const OnboardingTemplate& templ) {
    const auto* node = templ.channel(templ.defaultChannelID);
    // The null check comes first because the default id may name no node, as happens when the tree
    // is empty.
    return node && node->isSelectable();
}

}  // namespace velnor
