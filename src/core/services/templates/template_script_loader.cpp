#include "core/services/templates/template_script_loader.h"

#include <map>
#include <set>
#include <unordered_set>

#include "core/agents/agent_identity_catalog.h"
#include "core/platform/json/json_document.h"
#include "core/platform/storage/regular_file.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/script_rows.h"

namespace velnor {

namespace {

using Code = TemplateScriptError::Code;

class RowFault {
  public:
    explicit RowFault(std::string detail) : detail(std::move(detail)) {}
    std::string detail;
};

// Reads the fields of one object, remembering which keys were used so that a field the format
// does not know (a typo, an edit) is refused rather than silently dropped.
class Fields {
  public:
    explicit Fields(const JsonValue& value, std::string_view what) : value_(value) {
        if (!value.isObject())
            throw RowFault(std::string(what) + ": expected an object");
    }

    std::optional<JsonValue> find(std::string_view key) {
        used_.insert(std::string(key));
        auto found = value_.find(key);
        if (found && found->isNull())
            return std::nullopt;
        return found;
    }
    JsonValue need(std::string_view key) {
        auto found = find(key);
        if (!found)
            throw RowFault(std::string(key) + ": missing");
        return *found;
    }
    void ignore(std::string_view key) { used_.insert(std::string(key)); }
    void finish() const {
        for (const JsonValue member : value_)
            if (!used_.contains(std::string(member.memberKey())))
                throw RowFault(std::string(member.memberKey()) + ": unknown field");
    }

  private:
    const JsonValue& value_;
    std::set<std::string, std::less<>> used_;
};

class Resolver {
  public:
    explicit Resolver(std::map<std::string, std::string, std::less<>> names)
        : names_(std::move(names)) {}

    std::string text(const JsonValue& value, std::string_view key) const {
        if (!value.isString())
            throw RowFault(std::string(key) + ": expected a string");
        return resolve(value.stringValue(), key);
    }

    std::string resolve(std::string_view raw, std::string_view key) const {
        std::string out;
        out.reserve(raw.size());
        std::size_t i = 0;
        while (i < raw.size()) {
            const char c = raw[i];
            if (c == '{' && i + 1 < raw.size() && raw[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            if (c == '}' && i + 1 < raw.size() && raw[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            if (c == '}')
                throw RowFault(std::string(key) + ": unmatched '}'");
            if (c != '{') {
                out += c;
                ++i;
                continue;
            }
            const auto close = raw.find('}', i);
            if (close == std::string_view::npos)
                throw RowFault(std::string(key) + ": unclosed placeholder");
            out += placeholder(raw.substr(i + 1, close - i - 1), key);
            i = close + 1;
        }
        return out;
    }

  private:
    std::string placeholder(std::string_view body, std::string_view key) const {
        if (body == "coordinator")
            return std::string(AgentIdentityCatalog::coordinatorRosterName);
        const auto colon = body.find(':');
        const auto kind = body.substr(0, colon);
        const auto argument =
            colon == std::string_view::npos ? std::string_view{} : body.substr(colon + 1);
        if (kind == "cast" || kind == "first") {
            const auto* member = HumanCastCatalog::memberWithRole(argument);
            if (!member)
                throw RowFault(std::string(key) + ": no cast member has the role '" +
                               std::string(argument) + "'");
            return kind == "cast" ? member->name : HumanCastCatalog::firstName(member->name);
        }
        if (kind == "name") {
            const auto it = names_.find(argument);
            if (it == names_.end())
                throw RowFault(std::string(key) + ": the name table has no '" +
                               std::string(argument) + "'");
            return it->second;
        }
        throw RowFault(std::string(key) + ": unknown placeholder '{" + std::string(body) + "}'");
    }

    std::map<std::string, std::string, std::less<>> names_;
};

std::int64_t integer(const JsonValue& value, std::string_view key) {
    if (value.type() != JsonValue::Type::integer)
        throw RowFault(std::string(key) + ": expected an integer");
    return value.integerValue();
}

bool boolean(const JsonValue& value, std::string_view key) {
    if (value.type() != JsonValue::Type::boolean)
        throw RowFault(std::string(key) + ": expected true or false");
    return value.boolValue();
}

struct Reader {
    const Resolver& resolver;

    std::string text(Fields& f, std::string_view key) const {
        return resolver.text(f.need(key), key);
    }
    std::optional<std::string> optionalText(Fields& f, std::string_view key) const {
        auto v = f.find(key);
        if (!v)
            return std::nullopt;
        return resolver.text(*v, key);
    }
    std::vector<std::string> texts(const JsonValue& v, std::string_view key) const {
        if (!v.isArray())
            throw RowFault(std::string(key) + ": expected an array");
        std::vector<std::string> out;
        out.reserve(v.size());
        for (const JsonValue element : v)
            out.push_back(resolver.text(element, key));
        return out;
    }
    std::vector<std::string> texts(Fields& f, std::string_view key) const {
        return texts(f.need(key), key);
    }
    Script::Pairs pairs(Fields& f, std::string_view key) const {
        const auto v = f.need(key);
        if (!v.isArray())
            throw RowFault(std::string(key) + ": expected an array of pairs");
        Script::Pairs out;
        for (const JsonValue element : v) {
            auto pair = texts(element, key);
            if (pair.size() != 2)
                throw RowFault(std::string(key) + ": each entry is a label and a value");
            out.emplace_back(std::move(pair[0]), std::move(pair[1]));
        }
        return out;
    }
    std::vector<OnboardingReaction> reactions(Fields& f) const {
        auto v = f.find("reactions");
        if (!v)
            return {};
        if (!v->isArray())
            throw RowFault("reactions: expected an array");
        std::vector<OnboardingReaction> out;
        for (const JsonValue element : *v) {
            Fields r(element, "reactions");
            auto emoji = text(r, "emoji");
            auto names = text(r, "names");
            r.finish();
            out.push_back(Script::react(std::move(emoji), std::move(names)));
        }
        return out;
    }
};

OnboardingChatRow readRow(const JsonValue& value, const Reader& read, std::string& id) {
    Fields f(value, "row");
    const auto idValue = f.need("id");
    if (!idValue.isString() || idValue.stringValue().empty())
        throw RowFault("id: expected a non-empty string");
    id = std::string(idValue.stringValue());
    const auto builderValue = f.need("builder");
    if (!builderValue.isString())
        throw RowFault("builder: expected a string");
    const std::string builder(builderValue.stringValue());
    const std::int64_t day = integer(f.need("day"), "day");
    const auto atValue = f.need("at");
    if (!atValue.isString() || !TemplateScriptLoader::scriptMinutes(atValue.stringValue()))
        throw RowFault("at: expected a clock time such as \"8:14\"");
    std::string at(atValue.stringValue());
    f.ignore("gist");  // the brief a text row was written from; kept for review, never shown
    f.ignore("timeRunsBack");  // read with the row order, see rows()

    OnboardingChatRow row;
    if (builder == "event") {
        auto text = read.text(f, "text");
        row = Script::event(id, day, at, std::move(text), read.texts(f, "agents"));
    } else if (builder == "person") {
        auto name = read.text(f, "speaker");
        auto text = read.text(f, "text");
        auto role = read.optionalText(f, "role");
        row = Script::person(id, std::move(name), day, at, std::move(text), std::move(role),
                             read.reactions(f));
    } else if (builder == "agent") {
        auto name = read.text(f, "speaker");
        auto text = read.text(f, "text");
        auto worked = read.optionalText(f, "worked");
        auto caption = read.optionalText(f, "caption");
        row = Script::agent(id, std::move(name), day, at, std::move(text), std::move(worked),
                            std::move(caption), read.reactions(f));
    } else if (builder == "packet") {
        auto name = read.text(f, "speaker");
        auto lead = read.optionalText(f, "lead");
        auto lines = read.texts(f, "lines");
        auto footnote = read.optionalText(f, "footnote");
        auto worked = read.optionalText(f, "worked");
        row = Script::packet(id, std::move(name), day, at, std::move(lead), std::move(lines),
                             std::move(footnote), std::move(worked), read.reactions(f));
    } else if (builder == "table") {
        auto name = read.text(f, "speaker");
        auto heading = read.text(f, "heading");
        const auto rowsValue = f.need("rows");
        if (!rowsValue.isArray())
            throw RowFault("rows: expected an array of rows");
        std::vector<std::vector<std::string>> rows;
        for (const JsonValue cells : rowsValue)
            rows.push_back(read.texts(cells, "rows"));
        auto worked = read.optionalText(f, "worked");
        row = Script::table(id, std::move(name), day, at, std::move(heading), std::move(rows),
                            std::move(worked), read.reactions(f));
    } else if (builder == "authorization") {
        auto provider = read.text(f, "provider");
        auto agent = read.text(f, "agent");
        auto resource = read.text(f, "resource");
        auto explanation = read.text(f, "explanation");
        const bool granted = boolean(f.need("granted"), "granted");
        row = Script::authorization(id, day, at, std::move(provider), std::move(agent),
                                    std::move(resource), std::move(explanation), granted);
    } else if (builder == "card") {
        auto kicker = read.text(f, "kicker");
        auto glyph = read.text(f, "glyph");
        auto title = read.text(f, "title");
        auto provenance = read.optionalText(f, "provenance");
        auto headers = read.pairs(f, "headers");
        auto body = read.text(f, "body");
        auto meta = read.pairs(f, "meta");
        auto tag = read.optionalText(f, "tag");
        auto stamp = read.optionalText(f, "stamp");
        row = Script::card(id, day, at, std::move(kicker), std::move(glyph), std::move(title),
                           std::move(provenance), std::move(headers), std::move(body),
                           std::move(meta), std::move(tag), std::move(stamp));
    } else if (builder == "task") {
        auto title = read.text(f, "title");
        auto state = read.optionalText(f, "state");
        row = Script::task(id, day, at, std::move(title), std::move(state));
    } else {
        throw RowFault("builder: unknown builder '" + builder + "'");
    }
    f.finish();
    return row;
}

struct TreeReader {
    const Reader& read;
    // A script told in story order keeps its rows as written even where a later row of a day
    // carries an earlier clock time; its days still never rise.
    bool storyOrder = false;
    std::unordered_set<std::string> channelIDs;
    std::unordered_set<std::string> rowIDs;

    OnboardingChannel channel(const JsonValue& value, std::size_t position) {
        std::string where = "channel #" + std::to_string(position + 1);
        try {
            Fields f(value, "channel");
            OnboardingChannel node;
            const auto id = f.need("id");
            if (!id.isString() || id.stringValue().empty())
                throw RowFault("id: expected a non-empty string");
            node.id = std::string(id.stringValue());
            where = node.id;
            if (!channelIDs.insert(node.id).second)
                throw RowFault("the channel id is used twice");
            node.name = read.text(f, "name");
            const auto kind = f.need("kind");
            const auto parsedKind = kind.isString()
                                        ? enumFromName<OnboardingChannel::Kind>(kind.stringValue())
                                        : std::nullopt;
            if (!parsedKind)
                throw RowFault("kind: expected channel, surface or group");
            node.kind = *parsedKind;
            node.chatTitle = read.optionalText(f, "chatTitle");
            if (auto children = f.find("children")) {
                if (!children->isArray())
                    throw RowFault("children: expected an array");
                std::size_t i = 0;
                for (const JsonValue child : *children)
                    node.children.push_back(channel(child, i++));
            }
            if (auto rows = f.find("rows")) {
                if (!rows->isArray())
                    throw RowFault("rows: expected an array");
                node.rows = this->rows(*rows, node.id);
            }
            f.finish();
            return node;
        } catch (const RowFault& fault) {
            throw TemplateScriptError(Code::invalidChannel, where, fault.detail);
        }
    }

    std::vector<OnboardingChatRow> rows(const JsonValue& list, const std::string& channelID) {
        std::vector<OnboardingChatRow> out;
        out.reserve(list.size());
        std::optional<std::int64_t> lastDay;
        int lastMinutes = -1;
        std::size_t position = 0;
        for (const JsonValue value : list) {
            std::string id;
            try {
                auto row = readRow(value, read, id);
                if (!rowIDs.insert(id).second)
                    throw RowFault("the row id is used twice");
                const int minutes = *TemplateScriptLoader::scriptMinutes(*row.clockTime);
                // A row may say that its clock time runs back within its day: a log entry kept
                // where it was posted, though stamped before the row above it. It must then
                // really run back, and the rows after it still follow the later time.
                const auto runsBackValue = value.find("timeRunsBack");
                const bool runsBack = runsBackValue && !runsBackValue->isNull() &&
                                      boolean(*runsBackValue, "timeRunsBack");
                if (lastDay && *row.dayOffset > *lastDay)
                    throw RowFault("day " + std::to_string(*row.dayOffset) +
                                   " follows the later day " + std::to_string(*lastDay));
                const bool sameDay = lastDay && *row.dayOffset == *lastDay;
                if (runsBack && !(sameDay && minutes < lastMinutes))
                    throw RowFault("clock time " + *row.clockTime +
                                   " is marked as running back but does not");
                if (!storyOrder && !runsBack && sameDay && minutes <= lastMinutes)
                    throw RowFault("clock time " + *row.clockTime +
                                   " does not follow the row before it on its day");
                lastDay = row.dayOffset;
                if (!runsBack)
                    lastMinutes = minutes;
                out.push_back(std::move(row));
            } catch (const RowFault& fault) {
                throw TemplateScriptError(
                    Code::invalidRow,
                    id.empty() ? channelID + " row #" + std::to_string(position + 1) : id,
                    fault.detail);
            }
            ++position;
        }
        return out;
    }
};

}  // namespace

std::optional<int> TemplateScriptLoader::scriptMinutes(std::string_view clockTime) {
    const auto colon = clockTime.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || clockTime.size() != colon + 3)
        return std::nullopt;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < clockTime.size(); ++i)
        if (i != colon && !digit(clockTime[i]))
            return std::nullopt;
    if (colon == 2 && clockTime[0] == '0')
        return std::nullopt;
    const int hour =
        colon == 1 ? clockTime[0] - '0' : (clockTime[0] - '0') * 10 + clockTime[1] - '0';
    const int minute = (clockTime[colon + 1] - '0') * 10 + clockTime[colon + 2] - '0';
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

std::vector<OnboardingChannel> TemplateScriptLoader::parse(std::string_view json,
                                                           std::string_view templateID) {
    std::optional<JsonDocument> document;
    try {
        document = JsonDocument::parse(json);
    } catch (const DecodingError& e) {
        throw TemplateScriptError(Code::malformed, {}, e.detail());
    }
    const JsonValue root = document->root();
    std::map<std::string, std::string, std::less<>> names;
    std::optional<JsonValue> channels;
    bool storyOrder = false;
    try {
        Fields f(root, "document");
        if (integer(f.need("format"), "format") != formatVersion)
            throw RowFault("format: this version cannot be read");
        const auto id = f.need("template");
        if (!id.isString() || id.stringValue() != templateID)
            throw TemplateScriptError(Code::wrongTemplate, {},
                                      "the file is not the script of " + std::string(templateID));
        if (auto table = f.find("names")) {
            if (!table->isObject())
                throw RowFault("names: expected an object");
            for (const JsonValue entry : *table) {
                if (!entry.isString())
                    throw RowFault("names." + std::string(entry.memberKey()) +
                                   ": expected a string");
                names.emplace(std::string(entry.memberKey()), std::string(entry.stringValue()));
            }
        }
        if (auto order = f.find("rowOrder")) {
            if (!order->isString() ||
                (order->stringValue() != "clock" && order->stringValue() != "story"))
                throw RowFault("rowOrder: expected clock or story");
            storyOrder = order->stringValue() == "story";
        }
        channels = f.need("channels");
        if (!channels->isArray())
            throw RowFault("channels: expected an array");
        f.finish();
    } catch (const RowFault& fault) {
        throw TemplateScriptError(Code::malformed, {}, fault.detail);
    }
    const Resolver resolver(std::move(names));
    const Reader reader{resolver};
    TreeReader tree{reader, storyOrder, {}, {}};
    std::vector<OnboardingChannel> out;
    std::size_t i = 0;
    for (const JsonValue channel : *channels)
        out.push_back(tree.channel(channel, i++));
    return out;
}

std::vector<OnboardingChannel> TemplateScriptLoader::load(const std::filesystem::path& file,
                                                          std::string_view templateID) {
    std::string text;
    try {
        text = readRegularFile(file, maximumFileBytes);
    } catch (const RegularFileError& e) {
        throw TemplateScriptError(Code::unreadable, {}, e.detail());
    }
    return parse(text, templateID);
}

std::filesystem::path TemplateScriptLoader::scriptPath(
    const std::filesystem::path& resourcesDirectory, std::string_view templateID) {
    return resourcesDirectory / "templates" / (std::string(templateID) + ".json");
}

}  // namespace velnor
