#include "core/services/ui_description/ui_description_resolver.h"

#include <set>

namespace velnor::ui_description {

bool Value::operator==(const Value& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
        case Kind::string:
            return text == other.text;
        case Kind::number:
            return number == other.number;
        case Kind::boolean:
            return boolean == other.boolean;
        case Kind::list:
            return items == other.items;
        case Kind::object:
            return fields == other.fields;
        case Kind::node:
            return node == other.node || (node && other.node && *node == *other.node);
        case Kind::null:
            return true;
    }
    return false;
}

std::optional<Value> Node::argument(std::size_t index) const {
    const auto it = arguments.find(std::to_string(index));
    if (it == arguments.end())
        return std::nullopt;
    return it->second;
}

namespace {

void collectChildNodes(const Value& value, std::vector<Node>& into) {
    if (value.kind == Value::Kind::node && value.node)
        into.push_back(*value.node);
    else if (value.kind == Value::Kind::list)
        for (const auto& item : value.items)
            collectChildNodes(item, into);
}

struct Resolver {
    const std::map<std::string, Expression>& definitions;
    std::set<std::string> visiting{"root"};
    int remainingCalls;
    std::size_t remainingSteps;

    bool takeStep() {
        if (remainingSteps == 0)
            return false;
        --remainingSteps;
        return true;
    }

    std::optional<Value> value(const Expression& e, int depth) {
        using E = Expression::Kind;
        if (depth > kMaximumDepth || !takeStep())
            return std::nullopt;
        switch (e.kind) {
            case E::string: {
                auto v = Value::of(Value::Kind::string);
                v.text = e.text;
                return v;
            }
            case E::number: {
                auto v = Value::of(Value::Kind::number);
                v.number = e.number;
                return v;
            }
            case E::boolean: {
                auto v = Value::of(Value::Kind::boolean);
                v.boolean = e.boolean;
                return v;
            }
            case E::null:
                return Value::of(Value::Kind::null);
            case E::dynamic:
                return std::nullopt;
            case E::list: {
                auto v = Value::of(Value::Kind::list);
                for (const auto& item : e.items)
                    if (auto resolved = value(item, depth + 1))
                        v.items.push_back(std::move(*resolved));
                return v;
            }
            case E::object: {
                auto v = Value::of(Value::Kind::object);
                for (const auto& [key, item] : e.pairs)
                    if (auto resolved = value(item, depth + 1))
                        v.fields.insert_or_assign(key, std::move(*resolved));
                return v;
            }
            case E::reference: {
                if (visiting.contains(e.text))
                    return std::nullopt;
                const auto definition = definitions.find(e.text);
                if (definition == definitions.end())
                    return std::nullopt;
                visiting.insert(e.text);
                auto resolved = value(definition->second, depth + 1);
                visiting.erase(e.text);
                return resolved;
            }
            case E::call: {
                if (isReservedCallName(e.text) || remainingCalls < 1)
                    return std::nullopt;
                --remainingCalls;
                Node node{e.text, {}, {}};
                for (std::size_t i = 0; i < e.items.size(); ++i) {
                    auto resolved = value(e.items[i], depth + 1);
                    if (!resolved)
                        continue;
                    collectChildNodes(*resolved, node.children);
                    node.arguments.insert_or_assign(std::to_string(i), std::move(*resolved));
                }
                auto v = Value::of(Value::Kind::node);
                v.node = std::make_shared<const Node>(std::move(node));
                return v;
            }
        }
        return std::nullopt;
    }
};

}  // namespace

std::optional<Node> parseSource(std::string_view source, ResolutionLimits limits) {
    const auto statements = splitStatements(tokenize(source));
    if (statements.empty())
        return std::nullopt;
    std::map<std::string, Expression> definitions;
    for (const auto& statement : statements)
        definitions.insert_or_assign(statement.name, parseStatementValue(statement.tokens));
    const auto root = definitions.find("root");
    if (root == definitions.end())
        return std::nullopt;
    Resolver resolver{definitions, {"root"}, limits.maximumCalls, limits.maximumSteps};
    auto resolved = resolver.value(root->second, 0);
    if (!resolved || resolved->kind != Value::Kind::node || !resolved->node)
        return std::nullopt;
    return *resolved->node;
}

std::optional<Node> parse(std::string_view output, ResolutionLimits limits) {
    const auto source = extractSource(output);
    if (!source)
        return std::nullopt;
    return parseSource(*source, limits);
}

}  // namespace velnor::ui_description
