#pragma once

// Resolves the statements of a UI-description program into a tree of component nodes rooted at
// the statement named "root". References are followed anew at every use, cycles are cut, values
// that exist only at run time are dropped, and the work is bounded by depth and by one budget.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/ui_description/ui_description_parser.h"

namespace velnor::ui_description {

struct Node;

struct Value {
    enum class Kind { string, number, boolean, list, object, node, null };
    Kind kind = Kind::null;
    std::string text;
    double number = 0.0;
    bool boolean = false;
    std::vector<Value> items;             // list
    std::map<std::string, Value> fields;  // object
    std::shared_ptr<const Node> node;     // node

    static Value of(Kind kind) { return {kind, {}, 0.0, false, {}, {}, {}}; }
    bool operator==(const Value& other) const;
};

struct Node {
    std::string type;
    std::map<std::string, Value> arguments;  // by position: "0", "1", ...; gaps where dropped
    std::vector<Node> children;              // the nodes among the arguments, in order

    std::optional<Value> argument(std::size_t index) const;
    bool operator==(const Node&) const = default;
};

struct ResolutionLimits {
    int maximumCalls = 10'000;
    // Every reference followed and every value produced counts against this one budget: a
    // program whose statements each use the next twice would otherwise double the work at
    // every level.
    std::size_t maximumSteps = 100'000;
};

// The root node of a model output, or nothing.
std::optional<Node> parse(std::string_view output, ResolutionLimits limits = {});
// The root node of a program text, or nothing.
std::optional<Node> parseSource(std::string_view source, ResolutionLimits limits = {});

}  // namespace velnor::ui_description
