/*
 * Checks how catalogue rows become library entries, on the built-in catalogue and on rows made by
 * hand. The built-in tests read the projection's shared static results, while the others pass a
 * row and a revision to build() and look at what lands in entries or rejections. A row with a bad
 * identifier, version or category is rejected, whereas an unknown mode, source, lifecycle or data
 * class still gives an entry that carries the problem with it. The last test feeds near-identical
 * values to the hashing helper.
 */
#include "core/services/skills/skill_library_projection.h"

#include <gtest/gtest.h>

#include "tests/support/value_hashing.h"

namespace velnor {
namespace {

using Library = SkillLibraryProjection;
using Row = CapabilityCatalogGenerated::Skill;
using Cause = SkillLibraryProjectionRejection::Cause;
using Kind = SkillExecutionModePresentation::Kind;

// With its defaults this row is accepted by build(), so a test changes just the part it is about.
// The initialiser is positional and must follow the field order of the generated Skill struct;
// most fields are strings, so two swapped values would still compile.
Row row(std::string id = "recap", std::string version = "1.0.0",
        std::string category = "Channel & messaging") {
    return Row{std::move(id),      "Recap",  "doc.text", "Recaps.",     std::move(category),
               std::move(version), "system", "active",   "prompt_only", std::nullopt,
               std::nullopt,       "read",   "none",     "D0"};
}

TEST(SkillLibraryProjection, RevisionOneYieldsEveryBuiltInSkill) {
    // The numbers belong together: 14 tool-bound and 36 prompt-only make 50, and so do the section
    // sizes 10 + 8 + 8 + 6 + 6 + 6 + 6. A change to the catalogue has to move them in step.
    EXPECT_EQ(Library::entries().size(), 50u);
    EXPECT_TRUE(Library::rejections().empty());
    EXPECT_EQ(Library::toolBoundCount(), 14u);
    EXPECT_EQ(Library::promptOnlyCount(), 36u);
    EXPECT_EQ(Library::undeclaredBindingIDs(),
              (std::vector<std::string>{"find-time", "meeting-remind", "event-brief"}));
    std::vector<std::size_t> sizes;
    for (const auto& section : Library::sections())
        sizes.push_back(section.entries.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 8, 8, 6, 6, 6, 6}));
    for (const auto& entry : Library::entries()) {
        EXPECT_FALSE(entry.blockingCause()) << entry.id();
        EXPECT_EQ(entry.sourceLabel(), "Built in");
    }
    const auto* findTime = Library::entry("find-time");
    ASSERT_TRUE(findTime);
    EXPECT_EQ(findTime->exactIdentityLine(), "find-time \xC2\xB7 1.0.0");
    EXPECT_EQ(findTime->locallyKnowableState(), SkillLibraryState::builtIn);
    // The space after \xB7 ends the hex escape. Without it the b of "binding" would be read as one
    // more hex digit.
    EXPECT_EQ(findTime->executionMode.label(),
              "Tool-bound \xC2\xB7 binding not declared in contract");
    EXPECT_EQ(Library::entry("summarize-channel")->executionMode.label(),
              "Tool-bound \xC2\xB7 read_channel");
    EXPECT_FALSE(Library::entry("no-such-skill"));

    // Sections come from the categories and not from the entries, so an empty input still gives
    // all seven and index 3 is valid.
    const auto sections = Library::sections({});
    EXPECT_EQ(sections.size(), 7u);
    EXPECT_TRUE(sections[3].entries.empty());
}

// The first case also has a floating version and an unknown category, yet reports the identifier:
// that check comes first, and a row gets one cause, not a list.
TEST(SkillLibraryProjection, RowsThatCannotBeTrustedAreRejectedWithTheFirstCause) {
    struct Case {
        Row row;
        Cause cause;
    };
    // Input is judged as it stands: the trailing newline is not trimmed and the category must
    // match in case. A version that names a moving target, such as "^1.2.0" or "1.x", is floating,
    // while "1.0" is merely incomplete and so invalid.
    const std::vector<Case> cases{
        {row("", "latest", "x"), Cause::invalidSkillID},
        {row("re cap"), Cause::invalidSkillID},
        {row("recap\n"), Cause::invalidSkillID},
        {row(std::string(257, 'a')), Cause::invalidSkillID},
        {row("skill:recap"), Cause::invalidSkillID},
        {row("recap", "latest"), Cause::floatingVersion},
        {row("recap", "^1.2.0"), Cause::floatingVersion},
        {row("recap", "1.x"), Cause::floatingVersion},
        {row("recap", "1.0"), Cause::invalidVersion},
        {row("recap", "1.0.0", "channel & messaging"), Cause::unrecognisedCategory},
    };
    for (const auto& c : cases) {
        const auto built = Library::build({c.row}, 1);
        // An ASSERT, because the next line indexes the first rejection.
        ASSERT_EQ(built.rejections.size(), 1u) << c.row.id;
        EXPECT_EQ(built.rejections[0], (SkillLibraryProjectionRejection{c.row.id, c.cause}));
        EXPECT_TRUE(built.entries.empty());
    }
}

TEST(SkillLibraryProjection, UnrecognisedValuesStayAsUnsupportedWithABlockingCause) {
    // Builds one entry from the default row with three fields replaced. at(0) throws if the row
    // was rejected, so each call also shows that an odd mode does not cost the row its entry. The
    // presentation is returned by value, as the built library is a temporary.
    const auto mode = [](std::string executionMode, std::optional<std::string> binding,
                         std::optional<std::string> status) {
        auto r = row();
        r.executionMode = std::move(executionMode);
        r.toolBinding = std::move(binding);
        r.toolContractStatus = std::move(status);
        return Library::build({r}, 1).entries.at(0).executionMode;
    };
    // A mode and binding that contradict each other give the unsupported kind, with the
    // contradiction named in the payload. The label shown to people stays general and leaves that
    // word out.
    EXPECT_EQ(mode("tool_bound", "", "declared"),
              (SkillExecutionModePresentation{Kind::unsupported, "tool_bound_without_binding"}));
    EXPECT_EQ(mode("prompt_only", "", std::nullopt),
              (SkillExecutionModePresentation{Kind::unsupported, "prompt_only_with_binding"}));
    EXPECT_EQ(mode("prompt_only", "", std::nullopt).label(), "Execution mode not recognised");
    EXPECT_EQ(mode("streaming", std::nullopt, std::nullopt).payload, "streaming");
    // Only the exact "declared" is a declared binding; anything else is not yet answered.
    EXPECT_EQ(mode("tool_bound", "read_channel", "declared").kind, Kind::toolBound);
    EXPECT_EQ(mode("tool_bound", "read_channel", "undeclared").kind,
              Kind::toolBoundUndeclaredBinding);
    // A missing status and one in the wrong case end up alike. The tool name can still be shown,
    // but the presentation may not state consequences until the contract has answered.
    for (const auto& status :
         {std::optional<std::string>(), std::optional<std::string>("Undeclared"),
          std::optional<std::string>("DECLARED")}) {
        const auto presentation = mode("tool_bound", "read_channel", status);
        EXPECT_EQ(presentation.kind, Kind::toolBoundNotYetAnswered);
        EXPECT_FALSE(presentation.mayStateConsequences());
        EXPECT_EQ(presentation.boundToolName(), "read_channel");
    }

    auto partner = row();
    partner.source = "partner";
    auto entry = Library::build({partner}, 1).entries.at(0);
    // A well-formed unknown source keeps its own word for the wire, although the label is generic
    // and the entry is blocked. A word with a space is not kept and becomes "unrecognized".
    EXPECT_EQ(entry.source.wireValue(), "partner");
    EXPECT_EQ(entry.sourceLabel(), "Source not recognised");
    EXPECT_EQ(entry.blockingCause(), ExtensionBlockingCause::unsupportedValue);
    partner.source = "has space";
    EXPECT_EQ(Library::build({partner}, 1).entries.at(0).source.wireValue(), "unrecognized");

    struct Lifecycle {
        const char* wire;
        std::optional<ExtensionBlockingCause> cause;
    };
    // Deprecated is the one word here that does not block. A lifecycle the code does not know
    // blocks as unsupported instead of passing as active.
    for (const auto& [wire, cause] :
         {Lifecycle{"draft", ExtensionBlockingCause::notPublished},
          Lifecycle{"revoked", ExtensionBlockingCause::revoked},
          Lifecycle{"deprecated", std::nullopt},
          Lifecycle{"archived", ExtensionBlockingCause::unsupportedValue}}) {
        auto r = row();
        r.lifecycle = wire;
        EXPECT_EQ(Library::build({r}, 1).entries.at(0).blockingCause(), cause) << wire;
    }
    auto secret = row();
    secret.dataClass = "D9";
    EXPECT_EQ(Library::build({secret}, 1).entries.at(0).blockingCause(),
              ExtensionBlockingCause::unsupportedValue);

    // Parsing takes the raw word, so the display label "Built in" is refused.
    EXPECT_EQ(skill_library_state::fromRawValue("needs_connection"),
              SkillLibraryState::needsConnection);
    EXPECT_FALSE(skill_library_state::fromRawValue("Built in"));
}

TEST(SkillLibraryProjection, PresentationsEntriesRejectionsAndSectionsHashEveryField) {
    using testing::expectEveryFieldHashed;
    using Presentation = SkillExecutionModePresentation;
    expectEveryFieldHashed<Presentation>({Kind::toolBound, "read_channel"},
                                         {{"case", {Kind::toolBoundNotYetAnswered, "read_channel"}},
                                          {"payload", {Kind::toolBound, "post_message"}}});

    const auto entry = Library::build({row()}, 1).entries.at(0);
    // Edits a copy, so the base entry stays the same for all variants and each differs from it in
    // one field. The list is written by hand: a new field of the entry needs its own line.
    const auto with = [&](auto edit) {
        auto changed = entry;
        edit(changed);
        return changed;
    };
    expectEveryFieldHashed<SkillLibraryEntry>(
        entry,
        {{"skillID", with([](auto& e) { e.skillID = *SkillID::parse("recap-2"); })},
         {"displayName", with([](auto& e) { e.displayName = "Recap 2"; })},
         {"blurb", with([](auto& e) { e.blurb = "Recaps again."; })},
         {"category", with([](auto& e) { e.category = SkillCategory::knowledge; })},
         {"version", with([](auto& e) { e.version = *SemanticVersion::parse("1.0.1"); })},
         {"source", with([](auto& e) { e.source = ExtensionSourceKindWord::workspaceCustom; })},
         {"lifecycle",
          with([](auto& e) { e.lifecycle = ExtensionDefinitionLifecycleWord::deprecated; })},
         {"executionMode", with([](auto& e) {
              e.executionMode = {Kind::toolBound, "read"};
          })},
         {"declaredEffect", with([](auto& e) { e.declaredEffect.reset(); })},
         {"declaredEgress",
          with([](auto& e) { e.declaredEgress = ExtensionEgressClassWord::workspaceInternal; })},
         {"declaredDataClass",
          with([](auto& e) { e.declaredDataClass = ExtensionDataClass::unsupported("D9"); })},
         {"catalogRevision", with([](auto& e) { e.catalogRevision = 2; })}});

    expectEveryFieldHashed<SkillLibraryProjectionRejection>(
        {"recap", Cause::invalidVersion}, {{"rawID", {"recap ", Cause::invalidVersion}},
                                           {"cause", {"recap", Cause::floatingVersion}}});

    // The last variant keeps the category and the number of entries and changes one blurb, so a
    // hash over the section's size alone would not tell it apart.
    const SkillLibrarySectionProjection section{SkillCategory::messaging, {entry}};
    expectEveryFieldHashed<SkillLibrarySectionProjection>(
        section, {{"category", {SkillCategory::coordination, {entry}}},
                  {"no entries", {SkillCategory::messaging, {}}},
                  {"entry", {SkillCategory::messaging, {with([](auto& e) { e.blurb = "B"; })}}}});
}

}  // namespace
}  // namespace velnor
