#pragma once

// A small component-description language that a model may answer with inside a content element
// of its output: the program text is taken out of the output, tokenized, split into named
// statements and parsed into expression trees, which the resolver turns into component nodes.
// Pure functions; malformed input degrades to values the resolver drops, never to an error.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor::ui_description {

struct Token {
    enum class Kind {
        string,
        number,
        identifier,
        type,
        stateVariable,
        builtin,
        newline,
        leftParen,
        rightParen,
        leftBracket,
        rightBracket,
        leftBrace,
        rightBrace,
        comma,
        colon,
        equals,
        trueLiteral,
        falseLiteral,
        nullLiteral,
        dot,
        plus,
        minus,
        star,
        slash,
        percent,
        equalEqual,
        notEqual,
        greater,
        less,
        greaterEqual,
        lessEqual,
        andOp,
        orOp,
        notOp,
        question,
    };
    Kind kind = Kind::newline;
    std::string text;     // string, identifier, type, stateVariable (with "$"), builtin
    double number = 0.0;  // number

    static Token of(Kind kind) { return {kind, {}, 0.0}; }
    bool operator==(const Token&) const = default;
};

struct RawStatement {
    std::string name;
    std::vector<Token> tokens;
    bool operator==(const RawStatement&) const = default;
};

struct Expression {
    enum class Kind { string, number, boolean, list, object, reference, call, null, dynamic };
    Kind kind = Kind::dynamic;
    std::string text;  // string; reference and call: the name
    double number = 0.0;
    bool boolean = false;
    std::vector<Expression> items;                          // list; call: the arguments
    std::vector<std::pair<std::string, Expression>> pairs;  // object, in source order

    static Expression of(Kind kind) { return {kind, {}, 0.0, false, {}, {}}; }
    bool operator==(const Expression&) const = default;
};

inline constexpr std::size_t kMaximumTokens = 250'000;
inline constexpr int kMaximumDepth = 64;

// The program in the first content element of `output` (a code fence around it removed).
std::optional<std::string> extractSource(std::string_view output);
std::vector<Token> tokenize(std::string_view source);
std::vector<RawStatement> splitStatements(const std::vector<Token>& tokens);
// One full expression from the start of the statement's body.
Expression parseStatementValue(const std::vector<Token>& tokens);

bool isBuiltinName(std::string_view name);
bool isReservedCallName(std::string_view name);

}  // namespace velnor::ui_description
