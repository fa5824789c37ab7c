#pragma once

// The template scripts as compiled into the core: constant tables generated at build time from
// resources/templates/<id>.json by template_script_compiler, which reads and checks each file
// with TemplateScriptLoader and stops the build on a damaged one. At run time no script file is
// read: the catalogue turns each table into its channel tree once, calling one row builder per
// row in display order.
//
// A table holds no pointers but its few spans, so the data needs no relocation when the program
// loads: texts are offsets into one text block per script, lists are ranges of a list table.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Only what the generated tables need: each of them is compiled with this header alone.
namespace velnor {

struct OnboardingChannel;

// `size` bytes from `offset` of the script's text block; `absent` stands for an argument not
// given.
struct CompiledText {
    static constexpr std::uint32_t absent = 0xFFFFFFFF;
    std::uint32_t offset = absent;
    std::uint32_t size = 0;
};

// `count` entries from `first`: of the script's texts, or, for a table's rows, of its lists.
struct CompiledList {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// OnboardingChannel::Kind, case for case.
enum class CompiledChannelKind : std::uint8_t { channel, surface, group };

enum class CompiledBuilder : std::uint8_t {
    event,
    person,
    agent,
    packet,
    table,
    authorization,
    card,
    task
};

// The arguments of one builder call; the fields a builder takes no argument for stay empty.
// Pairs (card headers and meta, reactions) are consecutive texts: label then value, emoji then
// names.
struct CompiledRow {
    CompiledBuilder builder = CompiledBuilder::event;
    std::int64_t day = 0;
    CompiledText id;
    CompiledText at;
    CompiledText speaker;  // person, agent, packet, table
    CompiledText text;     // event, person, agent
    CompiledText role;     // person
    CompiledText worked;   // agent, packet, table
    CompiledText caption;  // agent
    CompiledText lead;     // packet
    CompiledText footnote;
    CompiledText heading;   // table
    CompiledText provider;  // authorization
    CompiledText agent;
    CompiledText resource;
    CompiledText explanation;
    bool granted = false;
    CompiledText kicker;  // card
    CompiledText glyph;
    CompiledText title;  // card, task
    CompiledText provenance;
    CompiledText body;
    CompiledText tag;
    CompiledText stamp;
    CompiledText state;      // task
    CompiledList agents;     // event
    CompiledList lines;      // packet
    CompiledList cells;      // table: one list of texts per table row
    CompiledList headers;    // card
    CompiledList meta;       // card
    CompiledList reactions;  // person, agent, packet, table
};

// A channel in pre-order: its `childCount` children follow it, each with its descendants.
struct CompiledChannel {
    CompiledText id;
    CompiledText name;
    CompiledChannelKind kind = CompiledChannelKind::channel;
    CompiledText chatTitle;
    std::uint32_t childCount = 0;
    CompiledList rows;  // of the script's rows
};

struct CompiledTemplateScript {
    std::string_view templateID;
    std::string_view text;
    std::span<const CompiledText> texts;
    std::span<const CompiledList> lists;
    std::span<const CompiledRow> rows;
    std::span<const CompiledChannel> channels;

    // The script's channel tree, every row made by its builder (onboarding_template.h).
    std::vector<OnboardingChannel> channelTree() const;
};

// One table per template script, named after its id ("ai-startup" is aiStartup).
namespace compiled_template_scripts {
extern const CompiledTemplateScript aiStartup;
extern const CompiledTemplateScript marketingAgency;
extern const CompiledTemplateScript eCommerce;
extern const CompiledTemplateScript product;
extern const CompiledTemplateScript fundraising;
extern const CompiledTemplateScript hiring;
extern const CompiledTemplateScript engineering;
extern const CompiledTemplateScript marketing;
extern const CompiledTemplateScript sales;
extern const CompiledTemplateScript realEstate;
extern const CompiledTemplateScript pharma;
extern const CompiledTemplateScript lifeSciences;
extern const CompiledTemplateScript dentistry;
extern const CompiledTemplateScript hospitals;
extern const CompiledTemplateScript franchises;
}  // namespace compiled_template_scripts

}  // namespace velnor
