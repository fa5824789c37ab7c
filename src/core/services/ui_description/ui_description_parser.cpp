/*
 * Turns text holding a content element into statements and expression trees, in four steps that
 * feed each other: extractSource() cuts out the body, tokenize() makes tokens, splitStatements()
 * groups them by assignment, and parseStatementValue() reads one statement's tokens. Malformed
 * input is tolerated: unknown characters are skipped, missing closers are accepted and lines that
 * assign nothing are dropped. Only literals, references, calls, lists and objects keep their
 * content; whatever needs computing becomes a dynamic node, though its tokens are still consumed
 * so that what follows is read from the right place. Limits on tokens and nesting keep large input
 * bounded.
 */
#include "core/services/ui_description/ui_description_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/platform/text/text.h"

namespace velnor::ui_description {

namespace {

using K = Token::Kind;
using Chars = std::u32string;

bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
// ASCII only, which lets narrow() turn a word into bytes without loss.
bool isWordChar(char32_t c) {
    return isAsciiLetter(c) || isDigit(c) || c == '_';
}
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// Input is folded but the wanted name is not, so tag names must be passed in lower case.
char32_t lower(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Keeps the low byte of each code point, so callers must pass ranges that hold ASCII only, as
// words and number literals do.
std::string narrow(const Chars& chars, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out.push_back(static_cast<char>(chars[i]));
    return out;
}

// "<" + name at `at`, case-insensitive, followed by ">", "/", white space or the end.
bool opensTag(const Chars& s, std::string_view name, std::size_t at) {
    if (at >= s.size() || s[at] != '<' || at + 1 + name.size() > s.size())
        return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (lower(s[at + 1 + k]) != static_cast<char32_t>(name[k]))
            return false;
    const auto after = at + 1 + name.size();
    return after == s.size() || s[after] == '>' || s[after] == '/' || isSpace(s[after]);
}

std::optional<std::size_t> indexOfTag(const Chars& s, std::string_view name, std::size_t from) {
    for (auto i = from; i < s.size(); ++i)
        if (opensTag(s, name, i))
            return i;
    return std::nullopt;
}

// Matches "</" and the name in either case without looking at what follows, so "</content >" is
// found too. The loop bound keeps every index inside the text.
std::optional<std::size_t> indexOfClosingTag(const Chars& s, std::string_view name,
                                             std::size_t from) {
    for (auto i = from; i + 2 + name.size() <= s.size(); ++i) {
        if (s[i] != '<' || s[i + 1] != '/')
            continue;
        bool match = true;
        for (std::size_t k = 0; k < name.size() && match; ++k)
            match = lower(s[i + 2 + k]) == static_cast<char32_t>(name[k]);
        if (match)
            return i;
    }
    return std::nullopt;
}

std::optional<Chars> contentElementBody(const Chars& s) {
    const auto open = indexOfTag(s, "content", 0);
    if (!open)
        return std::nullopt;
    std::optional<char32_t> quote;
    std::optional<std::size_t> end;
    // Starts behind "<content", 1 + 7 characters. A ">" inside a quoted attribute value is passed
    // over, so title="a > b" does not end the tag early.
    for (auto i = *open + 1 + 7; i < s.size(); ++i) {
        const auto c = s[i];
        if (quote) {
            if (c == *quote)
                quote.reset();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            end = i;
            break;
        }
    }
    if (!end)
        return std::nullopt;
    const auto start = *end + 1;
    auto close = indexOfClosingTag(s, "content", start);
    // Without a closing tag the body runs to whichever artifact or thinking tag opens first, or to
    // the end of the text.
    if (!close) {
        const auto artifact = indexOfTag(s, "artifact", start);
        const auto thinking = indexOfTag(s, "thinking", start);
        close = artifact && thinking ? std::min(*artifact, *thinking)
                : artifact           ? artifact
                : thinking           ? thinking
                                     : std::optional(s.size());
    }
    return s.substr(start, *close - start);
}

std::string trimmedText(std::string_view text) {
    return text::trimmed(text);
}

// Without a leading fence the body is returned as it came, untrimmed. Otherwise the first line
// goes, along with a language name on it, and the last line that starts with a fence goes with
// everything below it; if there is no closing fence, all remaining lines stay.
std::string strippingCodeFence(const std::string& body) {
    const auto trimmed = trimmedText(body);
    if (!trimmed.starts_with("```"))
        return body;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto nl = trimmed.find('\n', start);
        lines.push_back(
            trimmed.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    lines.erase(lines.begin());
    // Searching from the bottom keeps fences that appear earlier inside the source.
    for (auto i = lines.size(); i-- > 0;) {
        const auto first = lines[i].find_first_not_of(" \t");
        if (first != std::string::npos && lines[i].compare(first, 3, "```") == 0) {
            lines.resize(i);
            break;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out.push_back('\n');
        out += lines[i];
    }
    return out;
}

std::optional<int> hexQuad(const Chars& s, std::size_t from) {
    if (from + 4 > s.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto c = s[from + k];
        int digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<int>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<int>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<int>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// `from` is the index of the "u" after the backslash. Returns the scalar (none: the letter u)
// and the index after what was used.
std::pair<std::optional<char32_t>, std::size_t> readUnicodeEscape(const Chars& s,
                                                                  std::size_t from) {
    const auto quad = hexQuad(s, from + 1);
    // Without four hex digits only the "u" is used up, and the text after it is read as ordinary
    // characters.
    if (!quad)
        return {std::nullopt, from + 1};
    const auto value = static_cast<char32_t>(*quad);
    const auto after = from + 5;
    if (value < 0xD800 || value >= 0xE000)
        return {value, after};
    if (value >= 0xDC00)
        return {U'\uFFFD', after};
    // A high surrogate needs a low one right behind it: D83D then DE00 gives 0x10000 + 61 * 1024 +
    // 512 = 0x1F600. If the next escape is not a low surrogate, it is left unread and decoded on
    // its own.
    if (after + 1 < s.size() && s[after] == '\\' && s[after + 1] == 'u') {
        if (const auto low = hexQuad(s, after + 2); low && *low >= 0xDC00 && *low <= 0xDFFF)
            return {0x10000 + (value - 0xD800) * 1024 + (static_cast<char32_t>(*low) - 0xDC00),
                    after + 6};
    }
    return {U'\uFFFD', after};
}

// Starts behind the opening quote and returns the decoded text with the index after the closing
// one. A string that is never closed runs to the end of the input, line breaks included.
std::pair<std::string, std::size_t> readString(const Chars& s, std::size_t from, char32_t quote) {
    Chars out;
    auto i = from;
    while (i < s.size()) {
        const auto c = s[i];
        if (c == quote)
            return {text::fromCodePoints(out), i + 1};
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= s.size())
            return {text::fromCodePoints(out), s.size()};
        const auto e = s[i + 1];
        switch (e) {
            case 'n':
                out.push_back('\n');
                i += 2;
                break;
            case 't':
                out.push_back('\t');
                i += 2;
                break;
            case 'r':
                out.push_back('\r');
                i += 2;
                break;
            case 'b':
                out.push_back(0x08);
                i += 2;
                break;
            case 'f':
                out.push_back(0x0C);
                i += 2;
                break;
            case 'u': {
                const auto [scalar, next] = readUnicodeEscape(s, i + 1);
                // A bad escape yields the letter alone, so a backslash followed by "u12" comes out
                // as "u12".
                out.push_back(scalar.value_or(U'u'));
                i = next;
                break;
            }
            default:
                out.push_back(e);
                i += 2;
                break;
        }
    }
    return {text::fromCodePoints(out), s.size()};
}

// Returns the index after the literal even when it has no usable value, so the tokenizer can move
// past it.
std::pair<std::optional<double>, std::size_t> readNumber(const Chars& s, std::size_t from) {
    auto i = from;
    if (i < s.size() && s[i] == '-')
        ++i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    // The point belongs to the number only when a digit follows, so in "3.name" it stays behind as
    // a dot token.
    if (i + 1 < s.size() && s[i] == '.' && isDigit(s[i + 1])) {
        i += 1;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    // An exponent is tentative until a digit is seen: "2e-3" is read whole, while "2em" stops
    // after the 2 because j is never copied back to i.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        auto j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    const auto literal = narrow(s, from, i);
    char* end = nullptr;
    const double value = std::strtod(literal.c_str(), &end);
    // Overflow makes strtod return infinity, so "1e999" has no value.
    if (literal.empty() || end != literal.c_str() + literal.size() || !std::isfinite(value))
        return {std::nullopt, i};
    return {value, i};
}

std::pair<std::string, std::size_t> readWord(const Chars& s, std::size_t from) {
    auto i = from;
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    return {narrow(s, from, i), i};
}

// Lists the tokens after which a "-" must be subtraction: in "a -1" the minus stands alone,
// whereas in "(-1" it is part of the number.
bool endsOperand(K kind) {
    switch (kind) {
        case K::string:
        case K::number:
        case K::identifier:
        case K::type:
        case K::stateVariable:
        case K::builtin:
        case K::rightParen:
        case K::rightBracket:
        case K::trueLiteral:
        case K::falseLiteral:
        case K::nullLiteral:
            return true;
        default:
            return false;
    }
}

// The minus sign is absent here because its meaning depends on its neighbours, which tokenize()
// checks.
std::optional<K> singleCharacterToken(char32_t c) {
    switch (c) {
        case '(':
            return K::leftParen;
        case ')':
            return K::rightParen;
        case '[':
            return K::leftBracket;
        case ']':
            return K::rightBracket;
        case '{':
            return K::leftBrace;
        case '}':
            return K::rightBrace;
        case ',':
            return K::comma;
        case ':':
            return K::colon;
        case '.':
            return K::dot;
        case '?':
            return K::question;
        case '+':
            return K::plus;
        case '*':
            return K::star;
        case '/':
            return K::slash;
        case '%':
            return K::percent;
        default:
            return std::nullopt;
    }
}

// Gives the kind and how many characters it takes, preferring the two-character form. A single "&"
// or "|" counts the same as a doubled one.
std::optional<std::pair<K, std::size_t>> operatorToken(const Chars& s, std::size_t i) {
    const auto c = s[i];
    const auto next = i + 1 < s.size() ? s[i + 1] : U'\0';
    switch (c) {
        case '=':
            return next == '=' ? std::pair{K::equalEqual, std::size_t{2}}
                               : std::pair{K::equals, std::size_t{1}};
        case '!':
            return next == '=' ? std::pair{K::notEqual, std::size_t{2}}
                               : std::pair{K::notOp, std::size_t{1}};
        case '>':
            return next == '=' ? std::pair{K::greaterEqual, std::size_t{2}}
                               : std::pair{K::greater, std::size_t{1}};
        case '<':
            return next == '=' ? std::pair{K::lessEqual, std::size_t{2}}
                               : std::pair{K::less, std::size_t{1}};
        case '&':
            return std::pair{K::andOp, next == '&' ? std::size_t{2} : std::size_t{1}};
        case '|':
            return std::pair{K::orOp, next == '|' ? std::size_t{2} : std::size_t{1}};
        default:
            return std::nullopt;
    }
}

const std::array<std::string_view, 20> kBuiltinNames{
    "Count", "First", "Last", "Sum",  "Avg",    "Min", "Max",         "Sort",    "Filter", "Round",
    "Abs",   "Floor", "Ceil", "Each", "Action", "Run", "ToAssistant", "OpenUrl", "Set",    "Reset"};

// ---- expressions -------------------------------------------------------------------------------

int precedence(const Token* token) {
    // Zero means the token cannot continue an expression, which ends the loop in parseExpression()
    // since its minimum is never below 0.
    if (!token)
        return 0;
    switch (token->kind) {
        case K::leftBracket:
        case K::dot:
            return 9;
        case K::star:
        case K::slash:
        case K::percent:
            return 7;
        case K::plus:
        case K::minus:
            return 6;
        case K::greater:
        case K::less:
        case K::greaterEqual:
        case K::lessEqual:
            return 5;
        case K::equalEqual:
        case K::notEqual:
            return 4;
        case K::andOp:
            return 3;
        case K::orOp:
            return 2;
        case K::question:
            return 1;
        default:
            return 0;
    }
}

// Turns a numeric object key into text: 3.0 gives "3" and 2.5 gives "2.5". The size limit keeps
// the cast inside the range of long long.
std::string numberKey(double value) {
    // Through an integer, so that -0 is the digit "0" and not "-0".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Recursive descent over one statement's tokens. It holds a reference, so the vector must outlive
// the parser, and position only moves forward.
struct ExpressionParser {
    const std::vector<Token>& tokens;
    std::size_t position = 0;

    const Token* current() const { return position < tokens.size() ? &tokens[position] : nullptr; }
    const Token* peek(std::size_t ahead = 1) const {
        return position + ahead < tokens.size() ? &tokens[position + ahead] : nullptr;
    }
    bool at(K kind) const { return current() && current()->kind == kind; }
    // A missing token is not an error, which is how absent commas and closing brackets are
    // tolerated.
    void consume(K kind) {
        if (at(kind))
            ++position;
    }

    // Steps over one token, or over a whole bracketed group, with a loop instead of recursion, so
    // deep nesting costs no stack. The three bracket kinds share one count; an unclosed group runs
    // to the end.
    void skipOneOrBalanced() {
        const auto* t = current();
        if (!t)
            return;
        if (t->kind != K::leftParen && t->kind != K::leftBracket && t->kind != K::leftBrace) {
            ++position;
            return;
        }
        int count = 0;
        while (const auto* u = current()) {
            if (u->kind == K::leftParen || u->kind == K::leftBracket || u->kind == K::leftBrace)
                ++count;
            else if (u->kind == K::rightParen || u->kind == K::rightBracket ||
                     u->kind == K::rightBrace)
                --count;
            ++position;
            if (count == 0)
                return;
        }
    }

    Expression skipped() {
        skipOneOrBalanced();
        return Expression::of(Expression::Kind::dynamic);
    }

    // Precedence climbing: operators are taken while they bind tighter than the minimum. In "1 + 2
    // * 3" the right side of "+" is read with minimum 6, so "*" at 7 joins it. The strict
    // comparison makes "a - b - c" group from the left. Past the depth limit a token or group is
    // skipped instead, which bounds the recursion.
    Expression parseExpression(int minimumPrecedence, int depth) {
        if (depth > kMaximumDepth)
            return skipped();
        auto left = parsePrefix(depth);
        while (precedence(current()) > minimumPrecedence)
            left = parseInfix(std::move(left), depth);
        return left;
    }
    Expression parseFull(int depth) { return parseExpression(0, depth); }

    Expression parsePrefix(int depth) {
        using E = Expression::Kind;
        if (depth > kMaximumDepth)
            return skipped();
        const auto* t = current();
        if (!t)
            return Expression::of(E::dynamic);
        switch (t->kind) {
            case K::string: {
                auto e = Expression::of(E::string);
                e.text = t->text;
                ++position;
                return e;
            }
            case K::number: {
                auto e = Expression::of(E::number);
                e.number = t->number;
                ++position;
                return e;
            }
            case K::trueLiteral:
            case K::falseLiteral: {
                auto e = Expression::of(E::boolean);
                e.boolean = t->kind == K::trueLiteral;
                ++position;
                return e;
            }
            case K::nullLiteral:
                ++position;
                return Expression::of(E::null);
            case K::identifier: {
                auto e = Expression::of(E::reference);
                e.text = t->text;
                ++position;
                return e;
            }
            // A type name before "(" is a call unless it is a built-in name, with "Action" the
            // exception. In the other cases only the name is taken, as a reference, and a
            // following "(" is left unread.
            case K::type: {
                const auto* next = peek();
                if (next && next->kind == K::leftParen &&
                    (!isBuiltinName(t->text) || t->text == "Action")) {
                    auto e = Expression::of(E::call);
                    e.text = t->text;
                    ++position;
                    e.items = parseArgumentList(depth);
                    return e;
                }
                auto e = Expression::of(E::reference);
                e.text = t->text;
                ++position;
                return e;
            }
            case K::leftBracket: {
                auto e = Expression::of(E::list);
                e.items = parseSequence(K::leftBracket, K::rightBracket, depth);
                return e;
            }
            case K::leftBrace:
                return parseObject(depth);
            case K::leftParen: {
                ++position;
                auto inner = parseFull(depth + 1);
                consume(K::rightParen);
                return inner;
            }
            // An assignment inside an expression has its right side read and thrown away, so those
            // tokens are not mistaken for the next item.
            case K::stateVariable: {
                const auto* next = peek();
                ++position;
                if (next && next->kind == K::equals) {
                    ++position;
                    (void)parseFull(depth + 1);
                }
                return Expression::of(E::dynamic);
            }
            case K::builtin: {
                const auto* next = peek();
                ++position;
                if (next && next->kind == K::leftParen)
                    (void)parseArgumentList(depth);
                return Expression::of(E::dynamic);
            }
            case K::minus:
            case K::notOp: {
                ++position;
                if (depth + 1 > kMaximumDepth)
                    return skipped();
                auto operand = parsePrefix(depth + 1);
                // Index and member access bind tighter than the sign, so "-a.b + 1" takes a.b as
                // the operand and leaves "+" to the caller's loop.
                while (at(K::leftBracket) || at(K::dot))
                    operand = parseInfix(std::move(operand), depth + 1);
                return Expression::of(E::dynamic);
            }
            default:
                // An unexpected token is used up, so the callers' loops cannot stall on it.
                ++position;
                return Expression::of(E::dynamic);
        }
    }

    // The left operand is dropped because an operator always makes the result dynamic; the work
    // here is consuming the right tokens. Callers must have seen a current token with a precedence
    // above 0, as t is used unchecked.
    Expression parseInfix(Expression, int depth) {
        const auto* t = current();
        const int p = precedence(t);
        const auto kind = t->kind;
        ++position;
        if (kind == K::leftBracket) {
            if (depth + 1 > kMaximumDepth)
                skipOneOrBalanced();
            else
                (void)parseFull(depth + 1);
            consume(K::rightBracket);
        } else if (kind == K::dot) {
            if (current())
                ++position;
        } else if (kind == K::question) {
            // Both branches are full expressions, so "a ? b : c ? d : e" nests the second choice
            // in the first one's else branch. At the depth limit each branch is skipped as one
            // token or group.
            if (depth + 1 > kMaximumDepth) {
                skipOneOrBalanced();
                consume(K::colon);
                skipOneOrBalanced();
            } else {
                (void)parseFull(depth + 1);
                consume(K::colon);
                (void)parseFull(depth + 1);
            }
        } else {
            (void)parseExpression(p, depth + 1);
        }
        return Expression::of(Expression::Kind::dynamic);
    }

    std::vector<Expression> parseArgumentList(int depth) {
        return parseSequence(K::leftParen, K::rightParen, depth);
    }

    // Reads items up to the closer or the end of the tokens. Commas are optional between items and
    // one may trail: "[1, 2,]" gives two items.
    std::vector<Expression> parseSequence(K open, K close, int depth) {
        consume(open);
        std::vector<Expression> items;
        while (current() && !at(close)) {
            const auto before = position;
            items.push_back(parseFull(depth + 1));
            consume(K::comma);
            if (position == before)
                ++position;  // every step moves on
        }
        consume(close);
        return items;
    }

    // Pairs stay in source order and a repeated key is kept each time. Without a closing brace the
    // object runs to the end of the tokens.
    Expression parseObject(int depth) {
        auto object = Expression::of(Expression::Kind::object);
        ++position;  // "{"
        while (const auto* t = current()) {
            if (t->kind == K::rightBrace) {
                ++position;
                break;
            }
            std::optional<std::string> key;
            switch (t->kind) {
                case K::string:
                case K::identifier:
                case K::type:
                    key = t->text;
                    break;
                case K::stateVariable:
                    // Removes the "$" that tokenize() leaves on the name, so $count becomes the
                    // key "count".
                    key = t->text.substr(1);
                    break;
                case K::number:
                    key = numberKey(t->number);
                    break;
                default:
                    break;
            }
            ++position;
            if (!key)
                continue;
            consume(K::colon);
            object.pairs.emplace_back(std::move(*key), parseFull(depth + 1));
            consume(K::comma);
        }
        return object;
    }
};

}  // namespace

bool isBuiltinName(std::string_view name) {
    for (const auto builtin : kBuiltinNames)
        if (builtin == name)
            return true;
    return false;
}

bool isReservedCallName(std::string_view name) {
    return name == "Query" || name == "Mutation";
}

// Gives nothing when the content element is absent or holds only white space.
std::optional<std::string> extractSource(std::string_view output) {
    const auto chars = text::toCodePoints(output);
    const auto body = contentElementBody(chars);
    if (!body)
        return std::nullopt;
    auto source = trimmedText(strippingCodeFence(text::fromCodePoints(*body)));
    if (source.empty())
        return std::nullopt;
    return source;
}

// The branches are tried in order, and the minus test must come before the number test so that
// "a-1" gives three tokens. Input past the token limit is ignored, and the tokens so far are
// returned.
std::vector<Token> tokenize(std::string_view source) {
    const auto s = text::toCodePoints(source);
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        if (tokens.size() >= kMaximumTokens)
            break;
        const auto c = s[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '\n') {
            // Line breaks stay as tokens because splitStatements() ends statements on them.
            tokens.push_back(Token::of(K::newline));
            ++i;
        } else if (const auto single = singleCharacterToken(c)) {
            tokens.push_back(Token::of(*single));
            ++i;
        } else if (const auto op = operatorToken(s, i)) {
            tokens.push_back(Token::of(op->first));
            i += op->second;
        } else if (c == '"' || c == '\'') {
            auto [value, next] = readString(s, i + 1, c);
            tokens.push_back({K::string, std::move(value), 0.0});
            i = next;
        } else if (c == '-' && ((!tokens.empty() && endsOperand(tokens.back().kind)) ||
                                i + 1 >= s.size() || !isDigit(s[i + 1]))) {
            // Here the minus follows an operand or has no digit after it. After "=" or "(" a minus
            // with a digit falls through to the number branch.
            tokens.push_back(Token::of(K::minus));
            ++i;
        } else if (isDigit(c) || c == '-') {
            const auto [value, next] = readNumber(s, i);
            if (value)
                tokens.push_back({K::number, {}, *value});
            i = next;
        } else if ((c == '$' || c == '@') && i + 1 < s.size() &&
                   (isAsciiLetter(s[i + 1]) || s[i + 1] == '_')) {
            auto [word, next] = readWord(s, i + 1);
            if (c == '$')
                tokens.push_back({K::stateVariable, "$" + word, 0.0});
            else
                tokens.push_back({K::builtin, std::move(word), 0.0});
            i = next;
        } else if (isAsciiLetter(c) || c == '_') {
            auto [word, next] = readWord(s, i);
            // Literals match in lower case only, so "True" becomes a type by its capital first
            // letter.
            if (word == "true")
                tokens.push_back(Token::of(K::trueLiteral));
            else if (word == "false")
                tokens.push_back(Token::of(K::falseLiteral));
            else if (word == "null")
                tokens.push_back(Token::of(K::nullLiteral));
            else if (c >= 'A' && c <= 'Z')
                tokens.push_back({K::type, std::move(word), 0.0});
            else
                tokens.push_back({K::identifier, std::move(word), 0.0});
            i = next;
        } else {
            ++i;
        }
    }
    return tokens;
}

// A statement is a name, "=", and the tokens up to a line break that really ends it. Line breaks
// are not copied, so the expression parser does not meet them.
std::vector<RawStatement> splitStatements(const std::vector<Token>& tokens) {
    std::vector<RawStatement> statements;
    std::size_t i = 0;
    const auto n = tokens.size();
    while (i < n) {
        if (tokens[i].kind == K::newline) {
            ++i;
            continue;
        }
        const auto& head = tokens[i];
        const bool isHead =
            head.kind == K::identifier || head.kind == K::type || head.kind == K::stateVariable;
        // A line that does not begin with a name and "=" is dropped up to its line break.
        if (!isHead || i + 1 >= n || tokens[i + 1].kind != K::equals) {
            if (i + 1 >= n)
                break;
            while (i < n && tokens[i].kind != K::newline)
                ++i;
            continue;
        }
        RawStatement statement{head.text, {}};
        i += 2;
        // depth counts open brackets and pending counts "?" still waiting for ":" outside
        // brackets; a line break can end the statement only when both are 0.
        int depth = 0;
        int pending = 0;
        while (i < n) {
            const auto& t = tokens[i];
            if (t.kind == K::newline) {
                if (depth > 0 || pending > 0) {
                    ++i;
                    continue;
                }
                auto j = i;
                while (j < n && tokens[j].kind == K::newline)
                    ++j;
                // A next line that begins with "?" continues the choice, even after blank lines.
                if (j < n && tokens[j].kind == K::question) {
                    i = j;
                    continue;
                }
                break;
            }
            switch (t.kind) {
                case K::leftParen:
                case K::leftBracket:
                case K::leftBrace:
                    ++depth;
                    break;
                case K::rightParen:
                case K::rightBracket:
                case K::rightBrace:
                    // Held at 0, so a stray closer cannot cancel out a later opening bracket.
                    depth = std::max(0, depth - 1);
                    break;
                case K::question:
                    // Inside brackets a ":" may belong to an object key, so only the outer level
                    // is counted.
                    if (depth == 0)
                        ++pending;
                    break;
                case K::colon:
                    if (depth == 0 && pending > 0)
                        --pending;
                    break;
                default:
                    break;
            }
            statement.tokens.push_back(t);
            ++i;
        }
        if (!statement.tokens.empty())
            statements.push_back(std::move(statement));
    }
    return statements;
}

// Only the first full expression is read and tokens left after it are ignored; an empty list gives
// a dynamic node.
Expression parseStatementValue(const std::vector<Token>& tokens) {
    ExpressionParser parser{tokens};
    return parser.parseFull(0);
}

}  // namespace velnor::ui_description
