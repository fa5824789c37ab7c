/*
 * Checks the XML property list parser from text to typed values, the same parser behind a file
 * read, and the ordered dictionary it fills. Documents are mostly built by wrapping a body in a
 * standard header, so a case differs from a good document only in that body. Refusals are compared
 * by their typed reason, which keeps a document from passing a case by failing for some other
 * cause. The size cap is given by the caller and applies before the content is looked at.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/platform/json/iso8601.h"
#include "core/platform/json/json_support.h"
#include "core/platform/storage/property_list.h"
#include "tests/core/platform/storage/blocking_call_guard.h"
#include "tests/support/temp_dir.h"

namespace velnor {

// Printed by name in failure messages.
void PrintTo(PropertyListError::Reason reason, std::ostream* os) {
    *os << enumName(reason);
}

namespace {

// Roomy enough that the malformed documents below are refused for their content: the deepest, 200
// nested arrays, takes 200 * (7 + 8) = 3000 bytes plus its header.
constexpr std::size_t kCap = 65536;

// The header's DOCTYPE names a DTD but declares no entities, so it must be accepted, unlike the
// declarations in the entity cases.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Returns the reason a document is refused. A document that parses is recorded as a failure here,
// because the value returned then is only a filler and would match a case expecting invalidValue.
// Other exception types are not caught and fail the test themselves.
PropertyListError::Reason reasonOf(const std::string& document, std::size_t cap = kCap) {
    try {
        (void)parsePropertyList(document, cap);
    } catch (const PropertyListError& e) {
        return e.reason();
    }
    ADD_FAILURE() << "parsed without error: " << document;
    return PropertyListError::Reason::invalidValue;
}

TEST(PropertyList, ReadsEveryTypeInDocumentOrder) {
    // The name joins a character reference, escaped markup and a CDATA section into one string.
    // White space is kept in strings but ignored around the integer and within the data, where
    // AAEC gives 00 01 02 and /w== gives FF.
    const std::string document = plist(R"(<dict>
	<key>schemaVersion</key>
	<integer>2</integer>
	<key>name</key>
	<string>Caf&#233; &lt;a&amp;b&gt; <![CDATA[<raw>]]></string>
	<key>spaces</key>
	<string>  two  </string>
	<key>empty</key>
	<string/>
	<key>negative</key>
	<integer> -9223372036854775808 </integer>
	<key>ratio</key>
	<real>-0.25e1</real>
	<key>infinite</key>
	<real>+infinity</real>
	<key>on</key>
	<true/>
	<key>off</key>
	<false></false>
	<!-- a comment between entries -->
	<key>when</key>
	<date>2024-05-01T12:30:00Z</date>
	<key>blob</key>
	<data>
	AAEC/w==
	</data>
	<key>CFBundleURLTypes</key>
	<array>
		<dict>
			<key>CFBundleURLSchemes</key>
			<array><string>velnor</string></array>
		</dict>
		<array/>
	</array>
</dict>)");
    const PropertyListValue root = parsePropertyList(document, kCap);
    const PropertyListDict* dict = root.asDict();
    ASSERT_TRUE(dict);

    std::vector<std::string> keys;
    // Comparing the keys as a list checks that they come back in document order, not sorted.
    for (const auto& [key, value] : *dict)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "name", "spaces", "empty",
                                              "negative", "ratio", "infinite", "on", "off", "when",
                                              "blob", "CFBundleURLTypes"}));

    EXPECT_EQ(dict->integer("schemaVersion"), 2);
    EXPECT_EQ(*dict->string("name"), "Café <a&b> <raw>");
    EXPECT_EQ(*dict->string("spaces"), "  two  ");
    EXPECT_EQ(*dict->string("empty"), "");
    // The magnitude 9223372036854775808 is one more than the largest positive value, so a parser
    // that read it as a positive int64 and then negated it would overflow.
    EXPECT_EQ(dict->integer("negative"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(dict->find("ratio")->asReal(), -2.5);
    EXPECT_EQ(dict->find("infinite")->asReal(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(dict->boolean("on"), true);
    EXPECT_EQ(dict->boolean("off"), false);
    EXPECT_EQ(dict->find("when")->asDate(), iso8601::parse("2024-05-01T12:30:00Z"));
    EXPECT_EQ(*dict->find("blob")->asData(), (PropertyListBytes{0x00, 0x01, 0x02, 0xFF}));

    const PropertyListArray* types = dict->array("CFBundleURLTypes");
    ASSERT_TRUE(types);
    ASSERT_EQ(types->size(), 2u);
    const PropertyListArray* schemes = (*types)[0].asDict()->array("CFBundleURLSchemes");
    ASSERT_TRUE(schemes);
    EXPECT_EQ(*schemes, (PropertyListArray{"velnor"}));
    // An empty array is still a value of its own type, not a missing one.
    EXPECT_EQ((*types)[1], PropertyListValue(PropertyListArray{}));
}

TEST(PropertyList, TypedAccessorsNeverConvert) {
    const PropertyListValue root =
        parsePropertyList(plist("<dict><key>n</key><integer>1</integer><key>r</key><real>1</real>"
                                "<key>s</key><string>1</string></dict>"),
                          kCap);
    const PropertyListDict& dict = *root.asDict();
    // The same digit 1 is stored as three types, and each is asked for as another. A wrong type
    // gives an empty answer just as a missing key does, so callers that must tell them apart need
    // find and type.
    EXPECT_FALSE(dict.string("n"));
    EXPECT_FALSE(dict.find("r")->asInteger());
    EXPECT_FALSE(dict.integer("s"));
    EXPECT_FALSE(dict.boolean("missing"));
    EXPECT_EQ(dict.find("n")->type(), PropertyListType::integer);
    EXPECT_EQ(dict.find("r")->type(), PropertyListType::real);
    EXPECT_FALSE(root.asArray());
}

TEST(PropertyList, RejectsBadDocumentsWithATypedReason) {
    using R = PropertyListError::Reason;
    struct Case {
        const char* name;
        std::string document;
        R reason;
    };
    // Expanded, b would be only 10 * 10 = 100 characters, well under the cap, so it is the
    // declaration itself that is refused, not the size of its expansion.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<plist><string>&b;</string></plist>";
    // The tags are balanced, so depth is the only thing wrong with this document.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<array>";
    for (int i = 0; i < 200; ++i)
        deep += "</array>";
    // Some cases sit right at a limit. The overflowing integer is one above the int64 maximum. QUJ
    // has three characters where base64 takes groups of four, and QR== leaves the unused bits 0001
    // after its one byte, where QQ== would leave zeros. The byte C3 opens a two-byte UTF-8
    // sequence that 28 cannot finish, and D800 is a surrogate, not a character.
    const std::vector<Case> cases = {
        {"billion laughs", laughs, R::entityDeclaration},
        {"external entity",
         "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string>"
         "</plist>",
         R::entityDeclaration},
        {"unclosed", "<plist><dict>", R::malformedXml},
        {"not xml", "{\"json\": true}", R::malformedXml},
        {"empty input", "", R::malformedXml},
        {"other root", "<dict><key>a</key><string>b</string></dict>", R::notPropertyList},
        {"two roots", "<plist><true/></plist><plist><true/></plist>", R::notPropertyList},
        {"empty plist", plist(""), R::notPropertyList},
        {"two values", plist("<true/><false/>"), R::notPropertyList},
        {"text in plist", plist("hello"), R::notPropertyList},
        {"duplicate key",
         plist("<dict><key>a</key><string>1</string><key>a</key><string>2</string></dict>"),
         R::duplicateKey},
        {"key without value at end", plist("<dict><key>a</key></dict>"), R::missingValue},
        {"key followed by key", plist("<dict><key>a</key><key>b</key><true/></dict>"),
         R::missingValue},
        {"value without key", plist("<dict><string>orphan</string></dict>"), R::missingValue},
        {"unknown element", plist("<dict><key>a</key><uid>1</uid></dict>"), R::unknownElement},
        {"wrong case", plist("<String>a</String>"), R::unknownElement},
        {"key outside dict", plist("<array><key>a</key></array>"), R::unknownElement},
        {"fractional integer", plist("<integer>1.5</integer>"), R::invalidValue},
        {"empty integer", plist("<integer/>"), R::invalidValue},
        {"integer overflow", plist("<integer>9223372036854775808</integer>"), R::invalidValue},
        {"two signs", plist("<integer>+-1</integer>"), R::invalidValue},
        {"hex integer", plist("<integer>0x10</integer>"), R::invalidValue},
        {"not a real", plist("<real>one</real>"), R::invalidValue},
        {"true with text", plist("<true>yes</true>"), R::invalidValue},
        {"bad date", plist("<date>yesterday</date>"), R::invalidValue},
        {"base64 length", plist("<data>QUJ</data>"), R::invalidValue},
        {"base64 alphabet", plist("<data>QU*D</data>"), R::invalidValue},
        {"base64 inner padding", plist("<data>QQ==QUJD</data>"), R::invalidValue},
        {"base64 stray bits", plist("<data>QR==</data>"), R::invalidValue},
        {"element in string", plist("<string>a<b/>c</string>"), R::invalidValue},
        {"text in dict", plist("<dict>loose<key>a</key><true/></dict>"), R::invalidValue},
        {"invalid utf-8", plist("<string>\xC3\x28</string>"), R::invalidValue},
        {"surrogate reference", plist("<string>&#xD800;</string>"), R::invalidValue},
        {"deep nesting", plist(deep), R::tooDeep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(c.document), c.reason) << c.name;
}

TEST(PropertyList, ErrorCarriesCodeAndDetail) {
    try {
        (void)parsePropertyList(
            plist("<dict><key>token</key><true/><key>token</key><false/></dict>"), kCap);
        FAIL() << "expected a duplicate key error";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), "duplicateKey");
        EXPECT_EQ(e.userMessage(), "The property list could not be read.");
        const auto* typed = dynamic_cast<const PropertyListError*>(&e);
        ASSERT_TRUE(typed);
        EXPECT_NE(typed->detail().find("token"), std::string::npos);
    }
}

TEST(PropertyList, SizeCapIsCheckedBeforeParsing) {
    std::string document = plist("<dict><key>a</key><string>b</string></dict>");
    // Spaces after the closing tag fill the document to exactly the cap. It still parses, so the
    // cap is inclusive and trailing white space is not taken for content; one more space tips it
    // over.
    document.append(kCap - document.size(), ' ');
    ASSERT_EQ(document.size(), kCap);
    EXPECT_EQ(*parsePropertyList(document, kCap).asDict()->string("a"), "b");

    document.push_back(' ');
    EXPECT_EQ(reasonOf(document), PropertyListError::Reason::tooLarge);
    // Even garbage over the cap is refused for its size, not for its content.
    EXPECT_EQ(reasonOf(std::string(kCap + 1, '<')), PropertyListError::Reason::tooLarge);
}

TEST(PropertyList, ReadsFilesWithinTheCap) {
    testing::TempDir dir;
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    };
    const auto good = write("Good.plist", plist("<array><integer>7</integer></array>"));
    EXPECT_EQ(readPropertyListFile(good, kCap), PropertyListValue(PropertyListArray{7}));

    const auto big = write("Big.plist", plist("<string>" + std::string(200, 'x') + "</string>"));
    // Falls back to invalidValue when the read succeeds; no expectation below uses that reason, so
    // a file wrongly accepted shows up as a mismatch.
    const auto readReason = [](const std::filesystem::path& p, std::size_t cap) {
        try {
            (void)readPropertyListFile(p, cap);
        } catch (const PropertyListError& e) {
            return e.reason();
        }
        return PropertyListError::Reason::invalidValue;
    };
    // The string alone holds 200 characters, so the file is over a cap of 100 whatever its header
    // takes.
    EXPECT_EQ(readReason(big, 100), PropertyListError::Reason::tooLarge);
    EXPECT_EQ(readReason(dir / "Missing.plist", kCap), PropertyListError::Reason::unreadable);
    EXPECT_EQ(readReason(dir.path(), kCap), PropertyListError::Reason::unreadable);

    // Neither a FIFO (which must not stall the read) nor a link to a good file is read.
    ASSERT_EQ(::mkfifo((dir / "Fifo.plist").c_str(), 0600), 0);
    // The target is the file read successfully above, so only its being a link can make this read
    // fail.
    std::filesystem::create_symlink(good, dir / "Link.plist");
    // Set up before the two reads below, since opening a FIFO for reading normally blocks until a
    // writer opens it, and none does here.
    testing::BlockingCallGuard guard;
    EXPECT_EQ(readReason(dir / "Fifo.plist", kCap), PropertyListError::Reason::unreadable);
    EXPECT_EQ(readReason(dir / "Link.plist", kCap), PropertyListError::Reason::unreadable);
}

TEST(PropertyListDict, InsertKeepsOrderAndRefusesDuplicates) {
    PropertyListDict dict;
    EXPECT_TRUE(dict.insert("b", 1));
    EXPECT_TRUE(dict.insert("a", "x"));
    // A refused insert leaves the first value in place, which is how a caller can notice a
    // duplicate without losing data.
    EXPECT_FALSE(dict.insert("b", 2));
    EXPECT_EQ(dict.integer("b"), 1);
    // Where insert refuses, set replaces: the entry may change type, here from integer to boolean,
    // and keeps its place at the front. A new key goes to the end, so the order becomes b, a, c.
    dict.set("b", true);
    dict.set("c", 2.5);
    ASSERT_EQ(dict.size(), 3u);
    EXPECT_EQ(dict.entries()[0].first, "b");
    EXPECT_EQ(dict.boolean("b"), true);
    EXPECT_EQ(dict.entries()[2].first, "c");
}

}  // namespace
}  // namespace velnor
