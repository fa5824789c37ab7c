// Compiles one template script into the constant table the core is built with
// (core/services/templates/compiled_template_script.h).
//
//   template_script_compiler <template id> <script.json> <output.cpp>
//
// The script is read and checked with TemplateScriptLoader, so a file the loader refuses stops
// the build with the loader's message. The table is then played back through the row builders
// and must give exactly the rows the loader read, or nothing is written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/services/templates/compiled_template_script.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/onboarding_template.h"
#include "core/services/templates/template_script_loader.h"

namespace velnor {
namespace {

// Carries a message from any depth of the encoding or writing up to compile, which prints it after
// the script's path. It has no standard exception base, so a handler for std::exception would not
// catch it.
class CompileFault {
  public:
    explicit CompileFault(std::string detail) : detail(std::move(detail)) {}
    std::string detail;
};

// The tables of one script as they are built, before they are written out as C++.
class Tables {
  public:
    // All characters of the script in one block; a CompiledText is a byte offset and a byte size
    // into it.
    std::string text;
    // Runs of texts laid end to end. A CompiledList made by textList or pairList is a first index
    // and a count into this vector.
    std::vector<CompiledText> texts;
    // Used for table cells only: each entry is one table row, itself a run in `texts`.
    std::vector<CompiledList> lists;
    std::vector<CompiledRow> rows;
    std::vector<CompiledChannel> channels;
    std::vector<CompiledText> pieces;  // each distinct text, in the block's order

    // Each distinct text is stored once: speakers, times and emoji repeat throughout a script.
    CompiledText intern(const std::string& value) {
        // Interning "Ann", "9:00" and "Ann" in an empty block gives {0, 3}, {3, 4} and {0, 3}
        // again, with the block holding "Ann9:00".
        if (const auto it = interned_.find(value); it != interned_.end())
            return it->second;
        // `absent` is the offset that marks a missing text, so real offsets must stay below it. An
        // empty string is still a real text, with size 0 at the current end of the block.
        if (text.size() + value.size() >= CompiledText::absent)
            throw CompileFault("the script's texts do not fit one text block");
        const CompiledText t{static_cast<std::uint32_t>(text.size()),
                             static_cast<std::uint32_t>(value.size())};
        text += value;
        pieces.push_back(t);
        interned_.emplace(value, t);
        return t;
    }
    // A missing value and an empty string are encoded differently: only the latter goes through
    // intern.
    CompiledText optional(const std::optional<std::string>& value) {
        return value ? intern(*value) : CompiledText{};
    }
    CompiledList textList(const std::vector<std::string>& values) {
        // Taken before the loop, while the size of `texts` is still the index of the first value.
        // With 5 texts stored, three values give {5, 3}. intern never adds to `texts`, so the run
        // has no gaps.
        const CompiledList list{size32(texts.size()), size32(values.size())};
        for (const auto& v : values)
            texts.push_back(intern(v));
        return list;
    }
    // `first` and `second` are pointers to members. Each pair takes two neighbouring entries and
    // the count is of texts, not pairs: two reactions give a count of 4, laid out as emoji, names,
    // emoji, names.
    template <typename Pairs, typename First, typename Second>
    CompiledList pairList(const Pairs& pairs, First first, Second second) {
        const CompiledList list{size32(texts.size()), size32(pairs.size() * 2)};
        for (const auto& p : pairs) {
            texts.push_back(intern(p.*first));
            texts.push_back(intern(p.*second));
        }
        return list;
    }
    CompiledList tableCells(const std::vector<std::vector<std::string>>& cells) {
        // The rows' own lists are made first, so that the table's lists lie side by side.
        std::vector<CompiledList> made;
        for (const auto& row : cells)
            made.push_back(textList(row));
        // This range counts table rows and points into `lists`, not `texts`. For two rows of three
        // cells with both vectors empty, `texts` gains six entries, `lists` gains {0, 3} and {3,
        // 3}, and the result is {0, 2}.
        const CompiledList list{size32(lists.size()), size32(made.size())};
        lists.insert(lists.end(), made.begin(), made.end());
        return list;
    }

    // Stops the build instead of letting a size wrap when it is narrowed to the table's 32-bit
    // fields.
    static std::uint32_t size32(std::size_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max())
            throw CompileFault("the script is too large for its tables");
        return static_cast<std::uint32_t>(n);
    }

  private:
    // Holds offsets into `text`, so `text` may only grow: removing or reordering characters would
    // make the stored entries point at other words.
    std::map<std::string, CompiledText, std::less<>> interned_;
};

// The builder call that makes `row`, with its arguments.
CompiledRow encode(const OnboardingChatRow& row, Tables& t) {
    // Both values are dereferenced just below, and the compiled row has no form for a missing day
    // or time.
    if (!row.dayOffset || !row.clockTime)
        throw CompileFault(row.id + ": a row without a day or a clock time");
    // Fields that the branch for this content leaves alone keep their defaults, and rowSource
    // leaves out the absent texts and empty lists among them.
    CompiledRow r;
    r.day = *row.dayOffset;
    r.id = t.intern(row.id);
    r.at = t.intern(*row.clockTime);
    const auto agentName = [&] {
        // Gives null both for a row without an author and for one with a human author, so either
        // is refused with the row's ID.
        const auto* agent =
            row.author ? std::get_if<OnboardingChatRow::AgentAuthor>(&*row.author) : nullptr;
        if (!agent)
            throw CompileFault(row.id + ": an agent's row without an agent");
        return t.intern(agent->name);
    };
    // Called in the text, packet and table branches only; the other kinds of row encode no
    // reactions.
    const auto reactions = [&] {
        return t.pairList(row.reactions, &OnboardingReaction::emoji, &OnboardingReaction::names);
    };
    std::visit(
        [&](const auto& content) {
            using C = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<C, OnboardingChatRow::Text>) {
                // Must come before the author is inspected, as both branches below dereference it.
                if (!row.author)
                    throw CompileFault(row.id + ": a message without an author");
                r.text = t.intern(content.text);
                if (const auto* human = std::get_if<OnboardingChatRow::HumanAuthor>(&*row.author)) {
                    r.builder = CompiledBuilder::person;
                    // Unlike `worked` and `caption` for agents, the role depends on a lookup: it
                    // is recorded only for a person outside the cast, and a cast member's row
                    // carries none.
                    r.speaker = t.intern(human->name);
                    // A cast member speaks with the cast role whatever the script says.
                    if (!HumanCastCatalog::member(human->name))
                        r.role = t.optional(human->role);
                } else {
                    const auto& agent = std::get<OnboardingChatRow::AgentAuthor>(*row.author);
                    r.builder = CompiledBuilder::agent;
                    r.speaker = t.intern(agent.name);
                    r.worked = t.optional(row.workedFor);
                    r.caption = t.optional(agent.caption);
                }
                r.reactions = reactions();
            } else if constexpr (std::is_same_v<C, OnboardingStructuredBody>) {
                r.builder = CompiledBuilder::packet;
                r.speaker = agentName();
                r.worked = t.optional(row.workedFor);
                r.lead = t.optional(content.lead);
                r.footnote = t.optional(content.footnote);
                r.lines = t.textList(content.lines);
                r.reactions = reactions();
            } else if constexpr (std::is_same_v<C, OnboardingTableBlock>) {
                r.builder = CompiledBuilder::table;
                r.speaker = agentName();
                r.worked = t.optional(row.workedFor);
                r.heading = t.intern(content.heading);
                r.cells = t.tableCells(content.rows);
                r.reactions = reactions();
            } else if constexpr (std::is_same_v<C, OnboardingChatRow::Event>) {
                // Events, like tasks, cards and authorizations, take no speaker, so an author on
                // the row is not encoded here.
                r.builder = CompiledBuilder::event;
                r.text = t.intern(content.text);
                r.agents = t.textList(content.agentSeeds);
            } else if constexpr (std::is_same_v<C, OnboardingChatRow::TaskChip>) {
                r.builder = CompiledBuilder::task;
                r.title = t.intern(content.title);
                r.state = t.optional(content.state);
            } else if constexpr (std::is_same_v<C, OnboardingSourceCard>) {
                r.builder = CompiledBuilder::card;
                r.kicker = t.intern(content.kicker);
                r.glyph = t.intern(content.kickerSystemName);
                r.title = t.intern(content.title);
                r.provenance = t.optional(content.provenance);
                r.body = t.intern(content.body);
                r.tag = t.optional(content.tag);
                r.stamp = t.optional(content.timestamp);
                r.headers = t.pairList(content.headerLines, &OnboardingSourceCardMeta::label,
                                       &OnboardingSourceCardMeta::value);
                r.meta = t.pairList(content.meta, &OnboardingSourceCardMeta::label,
                                    &OnboardingSourceCardMeta::value);
            } else {
                // The last branch accepts this one type only. A new kind of content added to the
                // variant stops this tool from compiling until it gets a branch of its own.
                static_assert(std::is_same_v<C, WorkspaceAuthorization>);
                r.builder = CompiledBuilder::authorization;
                r.provider = t.intern(content.provider);
                r.agent = t.intern(content.agentName);
                r.resource = t.intern(content.resourceName);
                r.explanation = t.intern(content.explanation);
                // The table keeps the status as one flag: authorized is true and any other status
                // is false.
                r.granted = content.status == WorkspaceAuthorization::Status::authorized;
            }
        },
        row.content);
    return r;
}

// With no default label, compilers can warn when an enumerator is added without a case. The throw
// is reached only by a value outside the three.
CompiledChannelKind compiledKind(OnboardingChannel::Kind kind) {
    switch (kind) {
        case OnboardingChannel::Kind::channel:
            return CompiledChannelKind::channel;
        case OnboardingChannel::Kind::surface:
            return CompiledChannelKind::surface;
        case OnboardingChannel::Kind::group:
            return CompiledChannelKind::group;
    }
    throw CompileFault("a channel of an unknown kind");
}

// Channels are stored parent first, each followed by its whole subtree, and childCount covers
// direct children only. A with children B and C, where B has child D, is stored as A (2), B (1), D
// (0), C (0), which is enough to rebuild the tree.
void encode(const OnboardingChannel& channel, Tables& t) {
    // An index, not a reference: the recursive calls push into the same vector and may move its
    // elements.
    const std::size_t at = t.channels.size();
    t.channels.push_back({.id = t.intern(channel.id),
                          .name = t.intern(channel.name),
                          .kind = compiledKind(channel.kind),
                          .chatTitle = t.optional(channel.chatTitle),
                          .childCount = Tables::size32(channel.children.size())});
    for (const auto& child : channel.children)
        encode(child, t);
    // A channel's rows come after its descendants' rows: the table keeps them in any order, as
    // long as each channel's rows lie together in display order.
    t.channels[at].rows = {Tables::size32(t.rows.size()), Tables::size32(channel.rows.size())};
    for (const auto& row : channel.rows)
        t.rows.push_back(encode(row, t));
}

// The first row (or channel) where the played-back table differs from what the loader read.
std::string firstDifference(const std::vector<OnboardingChannel>& read,
                            const std::vector<OnboardingChannel>& played) {
    // Called after the trees are known to differ, only to name a place for the message. Both are
    // flattened the same way, so equal indexes stand for the same position; the pointers refer to
    // nodes of the arguments, not copies.
    std::vector<const OnboardingChannel*> a, b;
    for (const auto& top : read)
        for (const auto* node : top.flattened())
            a.push_back(node);
    for (const auto& top : played)
        for (const auto* node : top.flattened())
            b.push_back(node);
    // Compared first so that indexing `b` with `a`'s positions stays in range; the row counts
    // below are compared for the same reason.
    if (a.size() != b.size())
        return "the channel tree";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->rows.size() != b[i]->rows.size())
            return a[i]->id;
        for (std::size_t j = 0; j < a[i]->rows.size(); ++j)
            if (a[i]->rows[j] != b[i]->rows[j])
                return a[i]->rows[j].id;
        if (a[i]->id != b[i]->id || a[i]->name != b[i]->name || a[i]->kind != b[i]->kind ||
            a[i]->chatTitle != b[i]->chatTitle)
            return a[i]->id;
    }
    // Reached when the flattened channels agree in everything compared above, so the difference
    // lies elsewhere, such as in the nesting.
    return "the channel tree";
}

// "ai-startup" is aiStartup, as compiled_template_script.h declares it.
std::string symbolName(std::string_view id) {
    // The result is written into the generated source as a variable name, so anything that could
    // not stand in one is refused.
    std::string out;
    bool upper = false;
    for (const char c : id) {
        if (c == '-') {
            // A hyphen is dropped and only marks the next character. A digit uses the mark up
            // without changing: "a-1b" gives a1b, not a1B.
            upper = true;
            continue;
        }
        // A digit is accepted only after the first output character, because a C++ identifier
        // cannot begin with one.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9' && !out.empty());
        if (!letter)
            throw CompileFault(
                "a template id of other than lower-case letters, digits and "
                "hyphens: " +
                std::string(id));
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    // Also catches an ID made of hyphens alone, which passes the loop without adding anything.
    if (out.empty())
        throw CompileFault("an empty template id");
    return out;
}

// A C++ string literal holding `value` byte for byte. UTF-8 stays as it is; quotes, backslashes,
// control characters and the second '?' of a pair are escaped, the last with three-digit octal
// escapes so that no following digit is taken into them.
std::string literal(std::string_view value) {
    std::string out = "\"";
    char previous = 0;
    for (const char c : value) {
        // Where char is signed, UTF-8 bytes such as 0xC3 are negative and would pass for control
        // characters in the comparison with 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F || (c == '?' && previous == '?')) {
            // Room for the backslash, three digits and the terminating NUL. The largest byte that
            // gets here is 0x7F, written \177.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
        previous = c;
    }
    out += '"';
    return out;
}

std::string text(CompiledText t) {
    return "{" + std::to_string(t.offset) + ", " + std::to_string(t.size) + "}";
}

std::string list(CompiledList l) {
    return "{" + std::to_string(l.first) + ", " + std::to_string(l.count) + "}";
}

// C++ has no negative literals: the minus sign would apply to 9223372036854775808, which does not
// fit in 64 signed bits. The lowest value is therefore written as a subtraction.
std::string integer(std::int64_t v) {
    if (v == std::numeric_limits<std::int64_t>::min())
        return "(-9223372036854775807 - 1)";
    return std::to_string(v);
}

// Indexed by the enum's numeric value, so the order must match CompiledBuilder. The playback check
// would not notice a mismatch, since it runs on the tables in memory and not on the text written
// from them.
constexpr const char* builderNames[] = {"event", "person",        "agent", "packet",
                                        "table", "authorization", "card",  "task"};
// Bound to the order of CompiledChannelKind in the same way.
constexpr const char* kindNames[] = {"channel", "surface", "group"};

// One row as a designated initializer, naming only the arguments its builder call has.
std::string rowSource(const CompiledRow& r) {
    std::string out = "    {.builder = B::";
    out += builderNames[static_cast<int>(r.builder)];
    out += ", .day = " + integer(r.day) + ", .id = " + text(r.id) + ", .at = " + text(r.at);
    // Tests the offset and not the size, so an empty string that the script does contain is still
    // written out.
    const auto field = [&](const char* name, CompiledText t) {
        if (t.offset != CompiledText::absent)
            out += std::string(", .") + name + " = " + text(t);
    };
    // An empty list is left out whatever its first index, since there is nothing to point at.
    const auto items = [&](const char* name, CompiledList l) {
        if (l.count != 0)
            out += std::string(", .") + name + " = " + list(l);
    };
    // C++ requires designated initializers in declaration order, so these calls must follow the
    // order of CompiledRow's members. A call out of place yields a generated file that does not
    // compile.
    field("speaker", r.speaker);
    field("text", r.text);
    field("role", r.role);
    field("worked", r.worked);
    field("caption", r.caption);
    field("lead", r.lead);
    field("footnote", r.footnote);
    field("heading", r.heading);
    field("provider", r.provider);
    field("agent", r.agent);
    field("resource", r.resource);
    field("explanation", r.explanation);
    // Written only when true, so the generated row relies on the member being false by default.
    if (r.granted)
        out += ", .granted = true";
    field("kicker", r.kicker);
    field("glyph", r.glyph);
    field("title", r.title);
    field("provenance", r.provenance);
    field("body", r.body);
    field("tag", r.tag);
    field("stamp", r.stamp);
    field("state", r.state);
    items("agents", r.agents);
    items("lines", r.lines);
    items("cells", r.cells);
    items("headers", r.headers);
    items("meta", r.meta);
    items("reactions", r.reactions);
    out += "},\n";
    return out;
}

std::string source(std::string_view templateID, std::string_view scriptName, const Tables& t) {
    std::string out;
    out += "// Generated from resources/templates/" + std::string(scriptName) +
           " by template_script_compiler at build time; edit that file instead.\n";
    out += "#include \"core/services/templates/compiled_template_script.h\"\n\n";
    out += "namespace velnor::compiled_template_scripts {\n\nnamespace {\n\n";
    out += "using B = CompiledBuilder;\nusing K = CompiledChannelKind;\n\n";

    // One piece of the literal per distinct text, in the block's order.
    out += "constexpr char kText[] =\n    \"\"";
    // Adjacent literals are joined by the compiler. `pieces` covers the block in order and without
    // gaps, so the joined text equals `text` and the offsets hold. An escape at the end of one
    // piece cannot run into the next.
    for (const auto piece : t.pieces)
        out += "\n    " + literal(std::string_view(t.text).substr(piece.offset, piece.size));
    out += ";\n\n";

    // C++ has no arrays of length zero, so an empty table is not declared at all, and `span` below
    // writes {} where its name would stand. The two must agree on what counts as empty.
    const auto table = [&](const char* type, const char* name, const auto& values, auto each) {
        if (values.empty())
            return;
        out += std::string("constexpr ") + type + " " + name + "[] = {\n";
        for (const auto& v : values)
            out += each(v);
        out += "};\n\n";
    };
    table("CompiledText", "kTexts", t.texts,
          [](CompiledText v) { return "    " + text(v) + ",\n"; });
    table("CompiledList", "kLists", t.lists,
          [](CompiledList v) { return "    " + list(v) + ",\n"; });
    table("CompiledRow", "kRows", t.rows, rowSource);
    table("CompiledChannel", "kChannels", t.channels, [](const CompiledChannel& c) {
        std::string line = "    {.id = " + text(c.id) + ", .name = " + text(c.name) +
                           ", .kind = K::" + kindNames[static_cast<int>(c.kind)];
        if (c.chatTitle.offset != CompiledText::absent)
            line += ", .chatTitle = " + text(c.chatTitle);
        line += ", .childCount = " + std::to_string(c.childCount) + ", .rows = " + list(c.rows) +
                "},\n";
        return line;
    });

    out += "}  // namespace\n\n";
    const auto span = [](bool empty, const char* name) {
        return empty ? std::string("{}") : std::string(name);
    };
    // Declared extern first: a const object at namespace scope would otherwise stay in this file.
    out += "extern const CompiledTemplateScript " + symbolName(templateID) + ";\n";
    // Initialized by position, so the order must match CompiledTemplateScript's members. The 1
    // taken from sizeof drops the NUL that ends the literal, leaving the size of the text alone.
    out += "const CompiledTemplateScript " + symbolName(templateID) + "{\n    " +
           literal(templateID) + ",\n    {kText, sizeof kText - 1},\n    " +
           span(t.texts.empty(), "kTexts") + ",\n    " + span(t.lists.empty(), "kLists") +
           ",\n    " + span(t.rows.empty(), "kRows") + ",\n    " +
           span(t.channels.empty(), "kChannels") + "};\n\n";
    out += "}  // namespace velnor::compiled_template_scripts\n";
    return out;
}

int compile(std::string_view templateID, const std::filesystem::path& script,
            const std::filesystem::path& output) {
    std::vector<OnboardingChannel> channels;
    // Loading has its own handler because a refused script carries a row as well as a detail. It
    // returns before the output path is touched.
    try {
        channels = TemplateScriptLoader::load(script, templateID);
    } catch (const TemplateScriptError& e) {
        std::fprintf(stderr, "%s: the template script was refused: %s%s\n", script.string().c_str(),
                     e.row().empty() ? "" : (e.row() + ": ").c_str(), e.detail().c_str());
        return 1;
    }
    try {
        // One set of tables serves all top-level channels, so texts are shared across the whole
        // script and a channel's ranges count from the start of the script, not of the channel.
        Tables tables;
        for (const auto& channel : channels)
            encode(channel, tables);
        // Takes the same tables in the same order as the initializer that `source` writes, so the
        // playback below exercises the values that go into the file.
        const CompiledTemplateScript compiled{templateID,   tables.text, tables.texts,
                                              tables.lists, tables.rows, tables.channels};
        const auto played = compiled.channelTree();
        if (played != channels)
            throw CompileFault("the compiled table does not give back the script at " +
                               firstDifference(channels, played));
        // The whole text is built before the file is opened, so a template ID that symbolName
        // refuses cannot leave a half-written output.
        const auto text = source(templateID, script.filename().string(), tables);
        std::filesystem::create_directories(output.parent_path());
        // Binary mode keeps line feeds as they are on every platform.
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the check because buffered data may reach the disk only now; a failure in
        // that last flush also sets the stream's error state.
        out.close();
        if (!out)
            throw CompileFault("could not write " + output.string());
    } catch (const CompileFault& fault) {
        std::fprintf(stderr, "%s: %s\n", script.string().c_str(), fault.detail.c_str());
        // After a fault no output may remain, or a later build step could pick up a stale or
        // partial table. The error_code overload keeps a failed removal from throwing out of the
        // handler.
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        // Such errors come from calls that throw on failure, like create_directories; what() names
        // the operation and the reason.
        std::fprintf(stderr, "%s: %s\n", script.string().c_str(), e.what());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace velnor

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage and 1 a script that could not be compiled, so a build can
    // tell the two apart.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <template id> <script.json> <output.cpp>\n", argv[0]);
        return 2;
    }
    return velnor::compile(argv[1], argv[2], argv[3]);
}
