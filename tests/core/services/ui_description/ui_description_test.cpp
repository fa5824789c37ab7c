/*
 * Takes interface descriptions through their stages: text is cut out of the content element, split
 * into tokens, grouped into statements, parsed into expressions and resolved from root into a
 * component tree. The first tests call the stages directly; the later ones use parse, or
 * parseSource for text without the surrounding element. Values that cannot be resolved leave no
 * argument, but the others keep their positions. Cycles, depth and budgets are covered last, since
 * they keep resolution finite.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/services/ui_description/ui_description_resolver.h"

namespace velnor::ui_description {
namespace {

using K = Token::Kind;

Token word(K kind, std::string text) {
    return {kind, std::move(text), 0.0};
}
Token number(double value) {
    return {K::number, {}, value};
}
Token op(K kind) {
    return Token::of(kind);
}

// Tag names match in either case, and a > inside a quoted attribute does not end the tag. Without
// an end tag the text runs to the end, an opening thinking tag stops it, and text after a closing
// fence is dropped.
TEST(UIDescriptionSource, TheFirstContentElementWithoutItsFence) {
    EXPECT_EQ(extractSource("x <CONTENT data=\"a>b\">\n```openui\nroot = A()\n"), "root = A()");
    EXPECT_EQ(extractSource("<content>root = A()\n<thinking>more</thinking>"), "root = A()");
    EXPECT_EQ(extractSource("<contents>root = A()</contents>"), std::nullopt);
    EXPECT_EQ(extractSource("<content>  \n </content>"), std::nullopt);
    EXPECT_EQ(extractSource("<content>```\nroot = A()\n```\ntrailing</content>"), "root = A()");
}

TEST(UIDescriptionTokens, TheLexicalRules) {
    struct Case {
        std::string source;
        std::vector<Token> tokens;
    };
    // A minus belongs to the number after = or a closing brace but is an operator after an
    // identifier: x=-5 holds -5, a-5 holds 5. "1e+" gives 1 and the name e, as no exponent digits
    // follow. A surrogate pair joins into one character, a lone surrogate becomes the replacement
    // character, and a malformed escape loses just its backslash.
    const std::vector<Case> cases{
        {"x=-5", {word(K::identifier, "x"), op(K::equals), number(-5)}},
        {"a-5", {word(K::identifier, "a"), op(K::minus), number(5)}},
        {"{a: 1}-5",
         {op(K::leftBrace), word(K::identifier, "a"), op(K::colon), number(1), op(K::rightBrace),
          number(-5)}},
        {"& | =<", {op(K::andOp), op(K::orOp), op(K::equals), op(K::less)}},
        {"1.", {number(1), op(K::dot)}},
        {"1e+", {number(1), word(K::identifier, "e"), op(K::plus)}},
        {"'\\uD83D\\uDE00'", {word(K::string, "\xF0\x9F\x98\x80")}},
        {"'\\uD83Dx'", {word(K::string, "\xEF\xBF\xBDx")}},
        {"'\\u12G4'", {word(K::string, "u12G4")}},
        {"$v @Count Card # é",
         {word(K::stateVariable, "$v"), word(K::builtin, "Count"), word(K::type, "Card")}},
        {"a\r\nb", {word(K::identifier, "a"), op(K::newline), word(K::identifier, "b")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenize(c.source), c.tokens) << c.source;
}

TEST(UIDescriptionStatements, LinesContinueInsideBracketsAndConditionals) {
    // A newline does not end a statement inside parentheses or before a line that begins with ? or
    // :. Card(1) has no name and "empty =" has no value, so both are dropped, and y = 1 is not
    // taken as the missing value.
    const auto statements = splitStatements(
        tokenize("root = Card(\n a,\n b)\nx = c\n? d\n: e\n// note\nCard(1)\nempty =\ny = 1"));
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].name, "root");
    EXPECT_EQ(statements[1].name, "x");
    // The five tokens are c ? d : e, so the newlines between them are gone.
    EXPECT_EQ(statements[1].tokens.size(), 5u);
    EXPECT_EQ(statements[2].name, "y");
}

TEST(UIDescriptionExpressions, ListsObjectsAndTheBuiltinRule) {
    auto value = [](std::string source) {
        return parseStatementValue(splitStatements(tokenize("v = " + source)).front().tokens);
    };
    EXPECT_EQ(value("[1 2 3]").items.size(), 3u);
    const auto object = value("{ 3: 'x', 1.5: 'y', $v: 1, -0: 2, -7: 3 }");
    ASSERT_EQ(object.pairs.size(), 5u);
    EXPECT_EQ(object.pairs[0].first, "3");
    EXPECT_EQ(object.pairs[1].first, "1.5");
    EXPECT_EQ(object.pairs[2].first, "v");
    // Whole numbers are keyed by their integer digits, so -0 is "0".
    EXPECT_EQ(object.pairs[3].first, "0");
    EXPECT_EQ(object.pairs[4].first, "-7");
    // Without its @, Count is read as a reference, while Action is still a call.
    EXPECT_EQ(value("Count(items)").kind, Expression::Kind::reference);
    EXPECT_EQ(value("Action(x)").kind, Expression::Kind::call);
    // If the slashes opened a comment here, the value would be the plain number 1.
    EXPECT_EQ(value("1 // 2").kind, Expression::Kind::dynamic);

    // Seventy levels keep sixty-five; the innermost kept list holds one dynamic element.
    auto deep = value(std::string(70, '[') + "1" + std::string(70, ']'));
    int levels = 1;
    const Expression* inner = &deep;
    while (inner->items.size() == 1 && inner->items[0].kind == Expression::Kind::list) {
        inner = &inner->items[0];
        ++levels;
    }
    EXPECT_EQ(levels, 65);
    ASSERT_EQ(inner->items.size(), 1u);
    EXPECT_EQ(inner->items[0].kind, Expression::Kind::dynamic);
}

Value text(std::string s) {
    auto v = Value::of(Value::Kind::string);
    v.text = std::move(s);
    return v;
}

TEST(UIDescriptionResolution, WorkedExampleOne) {
    const auto root = parse(
        "<content>\nroot = Stack([header, body], 'column')\n"
        "header = Text('Hello', {size: 18, bold: true})\n"
        "body = Card(\n  Text('Total: ' + $count),\n  null,\n  Button('Open', Action('open', "
        "'sheet'))\n)\n</content>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type, "Stack");
    EXPECT_EQ(root->argument(1), text("column"));
    ASSERT_EQ(root->children.size(), 2u);
    const auto& header = root->children[0];
    EXPECT_EQ(header.type, "Text");
    EXPECT_EQ(header.argument(0), text("Hello"));
    const auto style = header.argument(1);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->fields.at("size").number, 18);
    EXPECT_TRUE(style->fields.at("bold").boolean);
    EXPECT_TRUE(header.children.empty());
    const auto& card = root->children[1];
    EXPECT_EQ(card.type, "Card");
    EXPECT_EQ(card.arguments.size(), 3u);
    // The text joined with $count has no fixed value, so the Text node holds no argument for it,
    // yet the node itself stays as the card's first argument.
    EXPECT_TRUE(card.argument(0)->node->arguments.empty());
    EXPECT_EQ(card.argument(1), Value::of(Value::Kind::null));
    // null keeps its place as an argument but is no component: three arguments, two children.
    ASSERT_EQ(card.children.size(), 2u);
    const auto& button = card.children[1];
    EXPECT_EQ(button.type, "Button");
    ASSERT_EQ(button.children.size(), 1u);
    EXPECT_EQ(button.children[0].type, "Action");
    EXPECT_EQ(button.children[0].argument(1), text("sheet"));
}

TEST(UIDescriptionResolution, WorkedExamplesTwoAndThree) {
    const auto column = parseSource("root = Column(a, b, missing)\na = Label(b)\nb = Label(a)");
    ASSERT_TRUE(column);
    ASSERT_EQ(column->children.size(), 2u);
    EXPECT_FALSE(column->argument(2));
    // Column resolves a, a resolves b, and b's reference back to a is dropped because a is still
    // being resolved.
    const auto& a = column->children[0];
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_TRUE(a.children[0].arguments.empty()) << "the way back to a is cut";

    const auto page = parseSource(
        "root = Page(Query('q'), @Count(items), Count(items))\n"
        "items = [1, 2]");
    ASSERT_TRUE(page);
    // Without @, Count(items) is read as two arguments, the reference Count and the list in
    // parentheses. Positions 0 to 2 yield no value, so the list is the single argument and still
    // sits at 3. The size therefore says nothing about positions.
    EXPECT_EQ(page->arguments.size(), 1u);
    ASSERT_TRUE(page->argument(3));
    EXPECT_EQ(page->argument(3)->items.size(), 2u);
    EXPECT_TRUE(page->children.empty());
}

TEST(UIDescriptionResolution, RootsThatAreNotComponentsGiveNothing) {
    // The name root is matched by exact case, and it must lead to a component itself: a list that
    // holds one does not count, even through a reference.
    for (const char* source : {"root = 'x'", "root = [A()]", "root = l\nl = [A()]", "Root = A()",
                               "root = root", "x = A()"})
        EXPECT_FALSE(parseSource(source)) << source;
    EXPECT_EQ(parseSource("root = A()\nroot = B()")->type, "B");

    // s0 to s69 refer to the next name and s70 holds the call, so the component lies 71 references
    // below root.
    std::string chain = "root = s0\n";
    for (int i = 0; i < 70; ++i)
        chain += "s" + std::to_string(i) + " = s" + std::to_string(i + 1) + "\n";
    chain += "s70 = A()";
    EXPECT_FALSE(parseSource(chain)) << "the depth limit cuts the chain";
}

TEST(UIDescriptionResolution, TheCallBudgetRefusesLaterCalls) {
    std::string source = "root = Root([";
    // These 10,005 calls and the root make 10,006 against a budget of 10,000, so the last six are
    // refused.
    for (int i = 0; i < 10'005; ++i)
        source += "A() ";
    source += "])";
    const auto root = parseSource(source);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children.size(), 9'999u) << "the root itself is the first call";
}

// Each statement uses the next twice: without one budget over every reference and value, the
// work doubles at every level.
TEST(UIDescriptionResolution, DoublingReferencesStayBounded) {
    std::string source = "root = Root(a0)\n";
    for (int i = 0; i < 60; ++i)
        source += "a" + std::to_string(i) + " = [a" + std::to_string(i + 1) + ", a" +
                  std::to_string(i + 1) + "]\n";
    source += "a60 = 1";
    // Full expansion would reach a60 2^60 times. Running out of budget still returns Root, not an
    // empty result.
    const auto root = parseSource(source, {10'000, 2'000});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type, "Root");
    const auto full = parseSource(source);
    ASSERT_TRUE(full) << "the default budget ends the work too";
}

}  // namespace
}  // namespace velnor::ui_description
