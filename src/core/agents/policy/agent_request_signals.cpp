/*
 * Reads a free-text request and extracts what it asks for: agents addressed, a ban on delegation,
 * and constraints on how the work is done. AgentRequestScanner::scan wraps the text in one
 * RequestText, and each helper reads from that and, where needed, from the identity registry.
 * Fixed phrases are looked up literally, while deadlines, budgets, sources, prohibitions and
 * capability IDs use regular expressions compiled once and shared, run after a cheap substring
 * test has shown that a match is possible. The resulting constraints can be compared with
 * areHonoured, hashed, and written to or read from JSON.
 */
#include "core/agents/policy/agent_request_signals.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "core/agents/policy/request_text.h"
#include "core/models/composio_tool_map.h"

namespace velnor {

// ---- method constraints -----------------------------------------------------------------------

bool AgentMethodConstraints::isEmpty() const {
    // A field added to the constraints has to be added here too, and also to areHonoured, the JSON
    // pair and hashValue, or it goes unnoticed there.
    return requiredTools.empty() && requiredSources.empty() && !requiredFormat &&
           requiredOrder.empty() && !deadlinePhrase && !budgetPhrase && prohibitedActions.empty();
}

namespace {
// Order and repeats do not matter, and an empty list of needles is contained in any haystack.
bool containsAll(const std::vector<std::string>& haystack,
                 const std::vector<std::string>& needles) {
    return std::all_of(needles.begin(), needles.end(), [&](const std::string& needle) {
        return std::find(haystack.begin(), haystack.end(), needle) != haystack.end();
    });
}

// An unset pin accepts anything; a pinned "json" rejects both a different format and a missing
// one.
bool keeps(const std::optional<std::string>& pinned, const std::optional<std::string>& other) {
    return !pinned || pinned == other;
}
}  // namespace

// Works in one direction: this object holds the pins and `other` is the candidate, which may add
// to them. Pinned tools {a} are honoured by {a, b}, but not the other way round. The step order is
// stricter: once pinned, it must be equal as a whole.
bool AgentMethodConstraints::areHonoured(const AgentMethodConstraints& other) const {
    return containsAll(other.requiredTools, requiredTools) &&
           containsAll(other.requiredSources, requiredSources) &&
           keeps(requiredFormat, other.requiredFormat) &&
           (requiredOrder.empty() || requiredOrder == other.requiredOrder) &&
           keeps(deadlinePhrase, other.deadlinePhrase) && keeps(budgetPhrase, other.budgetPhrase) &&
           containsAll(other.prohibitedActions, prohibitedActions);
}

OrderedJson toJson(const AgentMethodConstraints& c) {
    OrderedJson j = OrderedJson::object();
    j["requiredTools"] = c.requiredTools;
    j["requiredSources"] = c.requiredSources;
    // Unset optionals leave their key out, whereas empty lists are still written, because the
    // reader asks for the lists as required fields.
    if (c.requiredFormat)
        j["requiredFormat"] = *c.requiredFormat;
    j["requiredOrder"] = c.requiredOrder;
    if (c.deadlinePhrase)
        j["deadlinePhrase"] = *c.deadlinePhrase;
    if (c.budgetPhrase)
        j["budgetPhrase"] = *c.budgetPhrase;
    j["prohibitedActions"] = c.prohibitedActions;
    return j;
}

void decodeJsonValue(const JsonValue& v, AgentMethodConstraints& out) {
    requireObject(v, "constraints");
    out.requiredTools = required<std::vector<std::string>>(v, "requiredTools");
    out.requiredSources = required<std::vector<std::string>>(v, "requiredSources");
    out.requiredFormat = optional<std::string>(v, "requiredFormat");
    out.requiredOrder = required<std::vector<std::string>>(v, "requiredOrder");
    out.deadlinePhrase = optional<std::string>(v, "deadlinePhrase");
    out.budgetPhrase = optional<std::string>(v, "budgetPhrase");
    out.prohibitedActions = required<std::vector<std::string>>(v, "prohibitedActions");
}

// ---- tables -----------------------------------------------------------------------------------

const std::vector<std::string_view>& AgentRequestScanner::delegationProhibitionPhrases() {
    // Order matters: scan reports the first phrase of this table that occurs, not the one that
    // comes first in the request. "just you, do not delegate" is reported as "do not delegate".
    static const std::vector<std::string_view> phrases{
        "do not delegate",    "don't delegate",     "dont delegate",      "no delegation",
        "do it yourself",     "handle it yourself", "answer it yourself", "you do it",
        "without delegating", "no sub-agents",      "no subagents",       "no specialists",
        "velnor only",        "just you",           "yourself only"};
    return phrases;
}

const std::vector<std::string_view>& AgentRequestScanner::directReplyPhrases() {
    static const std::vector<std::string_view> phrases{
        "reply directly",       "answer me directly", "talk to me directly",
        "speak to me directly", "i want to talk to",  "let me talk to"};
    return phrases;
}

const std::vector<std::string_view>& AgentRequestScanner::requestVerbs() {
    static const std::vector<std::string_view> verbs{
        "ask",      "have",    "get",          "tell",         "assign",
        "route to", "hand to", "hand this to", "give this to", "use"};
    return verbs;
}

const std::vector<std::pair<std::string_view, std::string_view>>&
AgentRequestScanner::formatPhrases() {
    // Several wordings lead to one format name, and scan takes the first row that occurs: "in
    // json, then as a table" gives "table", since the table rows come first.
    static const std::vector<std::pair<std::string_view, std::string_view>> phrases{
        {"as a table", "table"},
        {"in a table", "table"},
        {"as a spreadsheet", "table"},
        {"as bullets", "bullets"},
        {"in bullet points", "bullets"},
        {"as a bulleted list", "bullets"},
        {"as a numbered list", "numbered-list"},
        {"as json", "json"},
        {"in json", "json"},
        {"as markdown", "markdown"},
        {"in markdown", "markdown"},
        {"one paragraph", "single-paragraph"},
        {"in one sentence", "single-sentence"},
        {"as a checklist", "checklist"},
    };
    return phrases;
}

// A dotted word counts as a capability ID when the part before the dot is listed here:
// "drive.read" does, "example.com" does not.
const std::vector<std::string_view>& AgentRequestScanner::capabilityNamespaces() {
    static const std::vector<std::string_view> namespaces{"search", "drive", "calendar",
                                                          "email",  "crm",   "docs"};
    return namespaces;
}

const std::vector<AgentRequestScanner::PatternSource>&
AgentRequestScanner::deadlinePatternSources() {
    // Each row holds the pattern, a value, the triggers and, where given, the longest match. Any
    // possible match must contain one of the triggers, because mayMatch skips the pattern
    // otherwise; a new alternative may therefore need a new trigger.
    static const std::vector<PatternSource> sources{
        {R"(\bby (?:end of |eod |eow )?(?:today|tomorrow|monday|tuesday|wednesday|thursday|friday|saturday|sunday|[a-z]+ \d{1,2}|\d{1,2}/\d{1,2}(?:/\d{2,4})?)\b)",
         {},
         {"by "}},
        {R"(\bwithin \d+ (?:minute|minutes|hour|hours|day|days|week|weeks)\b)", {}, {"within "}},
        {R"(\bbefore \d{1,2}(?::\d{2})? ?(?:am|pm)\b)", {}, {"before "}},
        {R"(\bdue [a-z0-9 /]{3,20}\b)", {}, {"due "}},
    };
    return sources;
}

const std::vector<AgentRequestScanner::PatternSource>& AgentRequestScanner::budgetPatternSources() {
    // The closing word boundary sheds trailing punctuation: in "under $1,500." the digits, comma
    // and full stop are all taken at first, then the match backs off to "under $1,500".
    static const std::vector<PatternSource> sources{
        {R"(\bunder \$?\d[\d,\.]*\b)", {}, {"under "}},
        {R"(\bno more than \$?\d[\d,\.]*\b)", {}, {"no more than "}},
        {R"(\bbudget of \$?\d[\d,\.]*\b)", {}, {"budget of "}},
        {R"(\bmax \$?\d[\d,\.]*\b)", {}, {"max "}},
        {R"(\b\d+ tokens?\b)", {}, {" token"}},
    };
    return sources;
}

const std::vector<AgentRequestScanner::PatternSource>& AgentRequestScanner::sourcePatternSources() {
    // Group 1 is the source name, so "from the sales report" gives "sales". These rows state a
    // longest match of 64 bytes, which must cover the longest text the pattern can take: in the
    // "using" row that is 6 for "using ", 5 for "only ", 4 for "the ", 40 for the name and 8 for "
    // numbers", 63 in all. Raising a bound inside a pattern means checking this sum again. Their
    // matches must also start at a trigger, as windowedMatches requires.
    static const std::vector<PatternSource> sources{
        {R"(\bfrom (?:the |our )?([a-z0-9 \-_]{3,40}?)(?: doc| document| sheet| file| report| dataset| database| repo| repository| channel| thread)\b)",
         {},
         {"from "},
         64},
        {R"(\b(?:on|in) (?:the |our )?([a-z0-9 \-_]{3,40}?)(?: doc| document| sheet| file| report| dataset| database| repo| repository| channel| thread)\b)",
         {},
         {"on ", "in "},
         64},
        {R"(\busing (?:only )?(?:the |our )?([a-z0-9 \-_]{3,40}?)(?: data| numbers| figures| source| sources)\b)",
         {},
         {"using "},
         64},
        {R"(\bonly (?:use |from )(?:the |our )?([a-z0-9 \-_]{3,40}?)\b)",
         {},
         {"only use ", "only from "},
         64},
    };
    return sources;
}

const std::vector<AgentRequestScanner::PatternSource>&
AgentRequestScanner::prohibitionActionPatternSources() {
    // The value is the action name reported by prohibitedActions. Two rows may share one, as the
    // two for external_lookup do. Most triggers begin with the space before the verb, which the
    // pattern itself demands.
    static const std::vector<PatternSource> sources{
        {R"(\b(?:do not|don't|dont|never|no) (?:send|email|e-mail)\b)",
         "send_external_message",
         {" send", " email", " e-mail"}},
        {R"(\b(?:do not|don't|dont|never|no) (?:publish|post)\b)",
         "publish_content",
         {" publish", " post"}},
        {R"(\b(?:do not|don't|dont|never|no) delete\b)", "delete_data", {" delete"}},
        {R"(\b(?:do not|don't|dont|never|no) (?:buy|purchase)\b)",
         "purchase",
         {" buy", " purchase"}},
        {R"(\b(?:do not|don't|dont|never|no) (?:release|ship|deploy)\b)",
         "release_software",
         {" release", " ship", " deploy"}},
        {R"(\b(?:do not|don't|dont|never|no) (?:change|modify) permissions\b)",
         "change_permissions",
         {" permissions"}},
        {R"(\bno (?:external|outside) (?:calls|access|lookups|research)\b)",
         "external_lookup",
         {"no external ", "no outside "}},
        {R"(\b(?:do not|don't|dont) (?:search|browse) the web\b)", "external_lookup", {" the web"}},
    };
    return sources;
}

std::string_view AgentRequestScanner::capabilityIDPatternSource() {
    // Group 1 is the namespace, and the part after the dot needs at least two characters, so "e.g"
    // does not match.
    return R"(\b([a-z]+)\.([a-z_]{2,})\b)";
}

std::vector<AgentRequestScanner::Pattern> AgentRequestScanner::compile(
    const std::vector<PatternSource>& sources) {
    // Rows with a longest match get a second regex tied to the start of its input. The wrapping
    // group makes "^" govern the whole pattern, and being non-capturing it leaves the numbering
    // alone, so groups[0] is still the source name.
    std::vector<Pattern> out;
    out.reserve(sources.size());
    for (const auto& source : sources)
        out.push_back({text::Regex::compileOrDie(source.pattern),
                       std::string(source.value),
                       {source.triggers.begin(), source.triggers.end()},
                       source.longestMatch,
                       source.longestMatch > 0 ? std::optional(text::Regex::compileOrDie(
                                                     "^(?:" + std::string(source.pattern) + ")"))
                                               : std::nullopt});
    return out;
}

// ---- scan -------------------------------------------------------------------------------------

namespace {

struct CompiledTables {
    std::vector<AgentRequestScanner::Pattern> deadline;
    std::vector<AgentRequestScanner::Pattern> budget;
    std::vector<AgentRequestScanner::Pattern> sources;
    std::vector<AgentRequestScanner::Pattern> prohibitions;
    text::Regex capabilityID;
};

const CompiledTables& tables() {
    // A function-local static is built once, on the first use, and its initialisation is
    // thread-safe. After that the tables are read without change.
    static const CompiledTables compiled{
        AgentRequestScanner::compile(AgentRequestScanner::deadlinePatternSources()),
        AgentRequestScanner::compile(AgentRequestScanner::budgetPatternSources()),
        AgentRequestScanner::compile(AgentRequestScanner::sourcePatternSources()),
        AgentRequestScanner::compile(AgentRequestScanner::prohibitionActionPatternSources()),
        text::Regex::compileOrDie(AgentRequestScanner::capabilityIDPatternSource())};
    return compiled;
}

// The fixed patterns are bounded and cannot exhaust the engine; should it give up on a text all
// the same, that pattern finds nothing in it rather than failing the scan.
std::vector<text::Regex::Match> allMatches(const text::Regex& regex, std::string_view text) {
    try {
        return regex.allMatches(text);
    } catch (const text::RegexLimitError&) {
        return {};
    }
}

std::optional<text::Regex::Match> firstMatch(const text::Regex& regex, std::string_view text) {
    // Hitting the engine's limit reads as no match here too; other exceptions pass through.
    try {
        return regex.firstMatch(text);
    } catch (const text::RegexLimitError&) {
        return std::nullopt;
    }
}

// Searching a long request is the costly part of a scan: a pattern none of whose triggers occurs
// cannot match and is not run.
bool mayMatch(const AgentRequestScanner::Pattern& pattern, std::string_view text) {
    if (pattern.triggers.empty())
        return true;
    return std::any_of(pattern.triggers.begin(), pattern.triggers.end(), [&](const std::string& t) {
        // Compares raw bytes, so the lower-case triggers find nothing in upper-case text.
        return ::memmem(text.data(), text.size(), t.data(), t.size()) != nullptr;
    });
}

// Byte offsets of every occurrence of any of the pattern's triggers, ascending.
std::vector<std::size_t> triggerOffsets(const AgentRequestScanner::Pattern& pattern,
                                        std::string_view text) {
    // Collected trigger by trigger, so the offsets need sorting before use. In "in on in " the
    // trigger "on " gives 3 and "in " gives 0 and 6, which become 0, 3, 6. windowedMatches relies
    // on this order to skip what an earlier match has covered.
    std::vector<std::size_t> out;
    for (const auto& trigger : pattern.triggers) {
        for (std::size_t from = 0; from < text.size();) {
            const void* hit =
                ::memmem(text.data() + from, text.size() - from, trigger.data(), trigger.size());
            if (!hit)
                break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            out.push_back(at);
            // Moves on by one byte and not by the trigger's length, so overlapping occurrences are
            // found as well.
            from = at + 1;
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool isAsciiByte(char ch) {
    // In UTF-8, the bytes of a multi-byte character are all 0x80 or above. The cast is needed
    // because char may be signed, which would make such bytes negative and pass the test.
    return static_cast<unsigned char>(ch) < 0x80;
}

// The ASCII members of the engine's word characters (\w).
bool isAsciiWordCharacter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_';
}

// Every match of a pattern whose matches start at a trigger and are at most `longestMatch` ASCII
// bytes long, found by running it on a window around each trigger: the same matches as a search
// of the whole text, left to right without overlap. The window keeps, on each side, the text up
// to and including the nearest ASCII character, which covers what the engine's word-boundary
// test reads (it looks past combining marks). Nothing when that context is unusually long: the
// caller then searches the whole text.
std::optional<std::vector<text::Regex::Match>> windowedMatches(
    const AgentRequestScanner::Pattern& pattern, std::string_view text) {
    constexpr std::size_t contextLimit = 64;
    std::vector<text::Regex::Match> out;
    // End of the last accepted match, as an offset in the whole text; a trigger before it lies
    // inside that match and is skipped.
    std::size_t searchedUpTo = 0;  // matches do not overlap
    for (const std::size_t at : triggerOffsets(pattern, text)) {
        if (at < searchedUpTo)
            continue;
        // Common case: an ASCII character (or nothing) before the trigger decides the word
        // boundary, and the pattern anchored at the trigger is tried there alone.
        if (pattern.anchored && (at == 0 || isAsciiByte(text[at - 1]))) {
            // Skips a trigger that sits at the end of a longer word, such as the "in " of "begin
            // the".
            if (at > 0 && isAsciiWordCharacter(text[at - 1]))
                continue;  // no word boundary before the trigger
            std::size_t end = std::min(text.size(), at + pattern.longestMatch);
            const std::size_t windowEnd = end;
            // Carries the window past non-ASCII bytes so that it does not end within a multi-byte
            // character, and gives up after 64 of them.
            while (end < text.size() && !isAsciiByte(text[end])) {
                if (end - windowEnd >= contextLimit)
                    return std::nullopt;
                ++end;
            }
            // Takes in the ASCII character itself. Without it, a word cut off by the window's edge
            // would look finished, and the closing word boundary could match where the full text
            // has none.
            if (end < text.size())
                ++end;
            auto found = firstMatch(*pattern.anchored, text.substr(at, end - at));
            if (!found)
                continue;
            // The match offset counts from the window's start, so it is moved back to the whole
            // text: a trigger at 10 with a match of 21 bytes gives offset 10 and searchedUpTo 31.
            found->offset += at;
            searchedUpTo = found->offset + found->length;
            out.push_back(std::move(*found));
            continue;
        }
        // The slower path, for a trigger right after a non-ASCII byte. The engine has to see what
        // comes before to judge the word boundary, so the window also grows to the left.
        std::size_t begin = at;
        while (begin > 0 && !isAsciiByte(text[begin - 1])) {
            if (at - begin >= contextLimit)
                return std::nullopt;
            --begin;
        }
        if (begin > 0)
            --begin;  // the ASCII character itself
        std::size_t end = std::min(text.size(), at + pattern.longestMatch);
        const std::size_t windowEnd = end;
        while (end < text.size() && !isAsciiByte(text[end])) {
            if (end - windowEnd >= contextLimit)
                return std::nullopt;
            ++end;
        }
        if (end < text.size())
            ++end;
        const auto found = firstMatch(pattern.regex, text.substr(begin, end - begin));
        // Counts a match only if it starts exactly at this trigger: with begin 9 and a trigger at
        // 12, the offset must be 3. A match that starts at a later trigger is found when the loop
        // gets there.
        if (!found || found->offset != at - begin)
            continue;
        text::Regex::Match match = *found;
        match.offset += begin;
        searchedUpTo = match.offset + match.length;
        out.push_back(std::move(match));
    }
    // An empty list means the windows were searched and held nothing; std::nullopt means the
    // search was not carried through. requiredSources repeats the search only for the latter.
    return out;
}

// The capability-ID pattern needs a "." with a letter or "_" right after it.
bool mayHoldCapabilityID(std::string_view text) {
    // A cheap test before the regex: "search.web" passes, while "3.5" and "done. next" do not.
    for (auto dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1))
        if (dot + 1 < text.size() &&
            ((text[dot + 1] >= 'a' && text[dot + 1] <= 'z') || text[dot + 1] == '_'))
            return true;
    return false;
}

std::string trimSpacesAndTabs(std::string_view s) {
    // Blank or empty input finds no such character and returns an empty string. Both indexes are
    // inclusive, hence the + 1 in the length.
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    const auto end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
}

std::string trimStepCharacters(std::string_view s) {
    // Strips separators at the two ends and leaves those inside: " read a, b and c. " becomes
    // "read a, b and c".
    const auto begin = s.find_first_not_of(" ,.;:");
    if (begin == std::string_view::npos)
        return {};
    const auto end = s.find_last_not_of(" ,.;:");
    return std::string(s.substr(begin, end - begin + 1));
}

bool contains(const RequestText& c, std::string_view phrase) {
    // Position 0 is a hit like any other, so the test is on the presence of a value and not on the
    // position.
    return c.literalOccurrence(phrase).has_value();
}

struct NamedForms {
    std::string name;
    std::string normal;
    std::size_t length = 0;  // characters of the normal form
};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    };
    // The size test comes first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool isAsciiText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isAsciiByte);
}

// The display name, then the roster name unless the two differ only in letter case.
std::vector<std::string> namesToTry(const AgentIdentity& identity) {
    const auto& display = identity.canonicalDisplayName;
    const auto& roster = identity.rosterName;
    // The shortcut holds for ASCII names, where comparing letter case is simple. "Nova" and "NOVA"
    // give one name, "Nova" and "Scout" give both, display name first. Names with other characters
    // go to addressableNames.
    if (isAsciiText(display) && isAsciiText(roster)) {
        if (equalIgnoringAsciiCase(display, roster))
            return {display};
        return {display, roster};
    }
    return addressableNames(identity);
}

std::vector<NamedForms> namesOf(const AgentIdentity& identity) {
    std::vector<NamedForms> out;
    for (auto& name : namesToTry(identity)) {
        auto normal = requestNormalForm(name);
        // Counted before `normal` is moved into the entry on the next line.
        const auto length = characterCount(normal);
        out.push_back({std::move(name), std::move(normal), length});
    }
    return out;
}

void findMentions(const RequestText& c, const AgentIdentityRegistry& registry,
                  std::vector<AgentMentionSignal>& out) {
    // Agents already reported. The two passes share it, so an agent appears at most once and an
    // "@" mention takes precedence over a bare name.
    std::unordered_set<Uuid> mentioned;
    const auto& identities = registry.identities;
    std::vector<std::vector<NamedForms>> names;
    names.reserve(identities.size());
    for (const auto& identity : identities)
        names.push_back(namesOf(identity));

    // Without an "@" in the text the whole first pass is skipped.
    const bool hasTokens = c.text().find('@') != std::string::npos;
    for (std::size_t i = 0; hasTokens && i < identities.size(); ++i) {
        for (const auto& name : names[i]) {
            if (name.normal.empty())
                continue;
            const auto p = c.boundedOccurrence("@" + name.normal);
            if (!p)
                continue;
            // The insert also guards against two identities with the same ID: the second one adds
            // no entry.
            if (mentioned.insert(identities[i].id).second)
                out.push_back({identities[i].id, name.name, static_cast<std::int64_t>(*p), true});
            // One name is enough; the roster name is not tried once the display name has been
            // found.
            break;
        }
    }
    constexpr std::size_t verbWindow = 16;
    for (std::size_t i = 0; i < identities.size(); ++i) {
        if (mentioned.contains(identities[i].id))
            continue;
        for (const auto& name : names[i]) {
            // A name of one or two characters is recognised only with an "@" in front.
            if (name.length < 3)
                continue;
            const auto p = c.boundedOccurrence(name.normal);
            if (!p || *p == 0)
                continue;
            // Takes up to 16 characters before the name, clamped because the unsigned subtraction
            // would wrap near the start. In "please ask nova" the name is at 11, so the window is
            // "please ask "; for a name at 40 it runs from 24 to 40.
            const auto window = c.slice(*p > verbWindow ? *p - verbWindow : 0, *p);
            const auto& verbs = AgentRequestScanner::requestVerbs();
            // The verb may stand anywhere in the window and need not touch the name.
            const bool hasVerb = std::any_of(verbs.begin(), verbs.end(), [&](std::string_view v) {
                return window.find(v) != std::string_view::npos;
            });
            if (!hasVerb)
                continue;
            if (mentioned.insert(identities[i].id).second)
                out.push_back({identities[i].id, name.name, static_cast<std::int64_t>(*p), false});
            break;
        }
    }
    // Puts the two passes into reading order. The sort is stable, so at equal positions an "@"
    // mention stays ahead of a bare name.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
}

std::vector<std::string> requiredTools(const RequestText& c) {
    std::vector<std::string> tools;
    for (const auto& [name, _] : ComposioToolMap::defaults())
        if (c.boundedOccurrence(name))
            tools.push_back(name);
    // Tool names and capability IDs are sorted separately and then joined, so the result is two
    // ordered runs, names first, rather than one sorted list.
    std::sort(tools.begin(), tools.end());

    std::vector<std::string> ids;
    const auto& namespaces = AgentRequestScanner::capabilityNamespaces();
    const auto matches = mayHoldCapabilityID(c.text()) ? allMatches(tables().capabilityID, c.text())
                                                       : std::vector<text::Regex::Match>{};
    for (const auto& match : matches) {
        // The conditional yields a temporary optional, which the const reference keeps alive to
        // the end of the loop body.
        const auto& group = match.groups.empty() ? std::nullopt : match.groups[0];
        if (!group || std::find(namespaces.begin(), namespaces.end(), *group) == namespaces.end())
            continue;
        // The namespace decides, but the full ID is kept: for "drive.read" the group is "drive"
        // and the tool is "drive.read".
        std::string whole = c.text().substr(match.offset, match.length);
        if (std::find(ids.begin(), ids.end(), whole) == ids.end())
            ids.push_back(std::move(whole));
    }
    std::sort(ids.begin(), ids.end());
    tools.insert(tools.end(), ids.begin(), ids.end());
    return tools;
}

std::vector<std::string> requiredSources(const RequestText& c) {
    std::vector<std::string> out;
    for (const auto& pattern : tables().sources) {
        if (!mayMatch(pattern, c.text()))
            continue;
        // Falls back to the whole text when the pattern has no length bound or the windowed search
        // gave up.
        auto matches = pattern.longestMatch > 0 ? windowedMatches(pattern, c.text()) : std::nullopt;
        if (!matches)
            matches = allMatches(pattern.regex, c.text());
        for (const auto& match : *matches) {
            if (match.groups.empty() || !match.groups[0])
                continue;
            // Repeats are dropped across patterns, so "from the sales report" and "in the sales
            // report" give a single "sales". The order follows the pattern table first and the
            // text second.
            auto source = trimSpacesAndTabs(*match.groups[0]);
            if (!source.empty() && std::find(out.begin(), out.end(), source) == out.end())
                out.push_back(std::move(source));
        }
    }
    return out;
}

std::vector<std::string> orderedSteps(const RequestText& c) {
    static constexpr std::string_view gates[] = {"first ", "step 1", "in this order"};
    static constexpr std::string_view markers[] = {"first ", "then ", "after that ", "finally ",
                                                   "lastly "};
    // One of the gate phrases has to occur before any marker is considered, so a request with just
    // "then" in it yields no steps.
    if (std::none_of(std::begin(gates), std::end(gates),
                     [&](std::string_view g) { return contains(c, g); }))
        return {};
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // position, word length
    for (const auto marker : markers) {
        // Searched without its trailing space. The markers are ASCII, so their byte length also
        // serves as a length in characters.
        const auto word = marker.substr(0, marker.size() - 1);
        std::size_t from = 0;
        while (from < c.count()) {
            const auto p = c.boundedOccurrence(word, from);
            if (!p)
                break;
            pairs.emplace_back(*p, word.size());
            from = *p + marker.size();
        }
    }
    // Found marker by marker, so they are put into text order before the steps between them are
    // cut out.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A single marker gives no sequence, so "first open the file" yields no steps.
    if (pairs.size() < 2)
        return {};
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // A step runs from the end of one marker to the start of the next, or to the end of the
        // text. In "first read the brief, then write a draft" the markers are at 0 and 22, so the
        // slices are 5 to 22 and 26 to the end, trimmed to "read the brief" and "write a draft".
        const std::size_t from = pairs[i].first + pairs[i].second;
        const std::size_t to = i + 1 < pairs.size() ? pairs[i + 1].first : c.count();
        if (from >= to)
            continue;
        auto step = trimStepCharacters(c.slice(from, to));
        // A slice of mere separators is dropped, so there may be fewer steps than markers.
        if (!step.empty())
            steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<std::string> firstPatternMatch(
    const RequestText& c, const std::vector<AgentRequestScanner::Pattern>& patterns) {
    // The first pattern in the table with a match decides, not the earliest phrase in the text:
    // "due friday but reply within 2 hours" gives "within 2 hours", whose row comes before the
    // "due" row.
    for (const auto& pattern : patterns)
        if (!mayMatch(pattern, c.text()))
            continue;
        else if (const auto match = firstMatch(pattern.regex, c.text()))
            return trimSpacesAndTabs(
                std::string_view(c.text()).substr(match->offset, match->length));
    return std::nullopt;
}

std::vector<std::string> prohibitedActions(const RequestText& c) {
    std::vector<std::string> out;
    for (const auto& pattern : tables().prohibitions) {
        // Once an action is recorded, further patterns for it are not run, which also keeps the
        // list free of repeats.
        if (std::find(out.begin(), out.end(), pattern.value) != out.end())
            continue;
        if (mayMatch(pattern, c.text()) && firstMatch(pattern.regex, c.text()))
            out.push_back(pattern.value);
    }
    return out;
}

std::vector<std::string> requestedDepartments(const RequestText& c,
                                              const AgentIdentityRegistry& registry) {
    std::vector<std::pair<std::size_t, std::string>> found;
    for (auto& department : registry.departments())  // ascending text order
        if (const auto at = c.literalOccurrence(requestNormalForm(department)))
            found.emplace_back(*at, std::move(department));
    // Ordered by first appearance in the request; the stable sort leaves departments at the same
    // position in text order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [_, department] : found)
        out.push_back(std::move(department));
    return out;
}

std::vector<std::string> roleTerms(const RequestText& c, const AgentIdentityRegistry& registry) {
    std::vector<std::pair<std::size_t, std::string>> found;
    std::unordered_set<std::string> contributed;
    for (const auto& identity : registry.identities) {
        auto normal = requestNormalForm(identity.title);
        // Titles under four characters are ignored, and agents whose titles share a normal form
        // add one term, in the spelling of the first of them.
        if (characterCount(normal) < 4 || contributed.contains(normal))
            continue;
        const auto at = c.literalOccurrence(normal);
        if (!at)
            continue;
        // Moved only after the search has used it; a title that does not occur is not recorded.
        contributed.insert(std::move(normal));
        found.emplace_back(*at, identity.title);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [_, title] : found)
        out.push_back(std::move(title));
    return out;
}

}  // namespace

AgentRequestSignals AgentRequestScanner::scan(std::string_view text,
                                              const AgentIdentityRegistry& registry) {
    const RequestText c(text);
    // Returns early for a request with no characters left to examine, before the registry is read.
    if (c.count() == 0)
        return AgentRequestSignals::none();
    AgentRequestSignals out;
    findMentions(c, registry, out.mentionedAgents);
    for (const auto phrase : delegationProhibitionPhrases()) {
        if (contains(c, phrase)) {
            out.prohibitionPhrase = std::string(phrase);
            break;
        }
    }
    // Derived from the phrase, so the flag and the reported wording agree.
    out.prohibitsDelegation = out.prohibitionPhrase.has_value();
    const auto& direct = directReplyPhrases();
    // Yields a flag alone; the agent to reply is not picked here.
    out.requestsDirectSpecialistReply = std::any_of(
        direct.begin(), direct.end(), [&](std::string_view p) { return contains(c, p); });
    auto& constraints = out.constraints;
    constraints.requiredTools = requiredTools(c);
    for (const auto& [phrase, format] : formatPhrases()) {
        if (contains(c, phrase)) {
            constraints.requiredFormat = std::string(format);
            break;
        }
    }
    constraints.requiredSources = requiredSources(c);
    constraints.requiredOrder = orderedSteps(c);
    constraints.deadlinePhrase = firstPatternMatch(c, tables().deadline);
    constraints.budgetPhrase = firstPatternMatch(c, tables().budget);
    constraints.prohibitedActions = prohibitedActions(c);
    out.requestedDepartments = requestedDepartments(c, registry);
    out.requestedRoleTerms = roleTerms(c, registry);
    return out;
}

// ---- hashing ----------------------------------------------------------------------------------

std::size_t AgentMentionSignal::hashValue() const {
    // Each field combined here should also take part in equality, since equal signals must hash
    // alike.
    return Hasher()
        .combine(identityID)
        .combine(matchedText)
        .combine(position)
        .combine(isExplicitToken)
        .value();
}

std::size_t AgentMethodConstraints::hashValue() const {
    // Covers the same seven fields as isEmpty and areHonoured.
    return Hasher()
        .combine(requiredTools)
        .combine(requiredSources)
        .combine(requiredFormat)
        .combine(requiredOrder)
        .combine(deadlinePhrase)
        .combine(budgetPhrase)
        .combine(prohibitedActions)
        .value();
}

}  // namespace velnor
