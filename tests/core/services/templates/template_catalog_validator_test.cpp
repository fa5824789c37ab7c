// The validator of the template scripts: one table-driven pass over every file in
// resources/templates. Besides what the loader refuses (a damaged file), it holds each scene to the
// counts its description states, resolves every author, checks every symbol name against the icon
// table, and checks that each message written from a gist keeps the gist's numbers and quoted
// words.

#include <filesystem>
#include <fstream>
#include <regex>
#include <span>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/agents/agent_org_catalog.h"
#include "core/design/symbol_table.h"
#include "core/services/templates/human_cast_catalog.h"
#include "core/services/templates/onboarding_gallery.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/services/templates/template_script_loader.h"
#include "core/stores/workspace/demo_fixtures.h"
#include "velnor/source_paths.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Template agent names that no roster agent plays: the gallery shows them speaking, and a
// workspace made from the template gets no member for them. Their rows keep no author there.
const std::set<std::string> kUnresolvedByDesign{"GTM", "Design", "Web"};

// The one row allowed to run back in time within its day: the launch log lists a public update
// stamped 12:40 after the fix stamped 12:53, and the rows keep that order.
const std::set<std::string> kTimeOrderExceptions{"ai/la-148"};

// The stated facts of one scene, filled by position in expectations(), so the order of the fields
// is part of the data and a new field belongs at the end. The last three have empty defaults,
// which lets a scene numbered plainly from 001 stop after its reaction rows. They are compared
// with the raw JSON of the file, not with what the loader makes of it.
struct SceneExpectation {
    // Looked up among the node ids of the template file being checked. A scene of another template
    // is not found there and is passed over, so the scenes of different templates can share one
    // list, in any order.
    std::string channelID;
    // Everything in a row id before the number. With "agy/ah-" the first row is expected to be
    // "agy/ah-001" and the last of its 141 rows "agy/ah-141".
    std::string prefix;
    // The exact number of rows, asserted before anything else in the scene is counted. It equals
    // the sum of the builder counts, since each row is counted under one builder: 95 + 42 + 1 + 2
    // + 1 gives the 141 of "agency-all-hands".
    int rows;
    // Compared as a whole map, so a builder kind missing from this list fails just as a wrong
    // count does. A kind that no longer occurs has to be taken out, not set to 0, because the
    // counted map will have no entry for it.
    std::map<std::string, int> builders;
    // Placeholders such as "{cast:Design lead}" are counted unresolved. Rows without a speaker are
    // left out, so the sum can be lower than the row count: in "agency-all-hands" the entries add
    // up to 138 of 141 rows, which leaves three rows that name nobody.
    std::map<std::string, int> speakers;  // as the file names them
    // Offsets do not rise along a scene, so the first row holds the largest one. The clock time is
    // compared as text, exactly as the file writes it: "8:00" would not match "08:00".
    std::pair<int, std::string> first;    // day, clock time
    std::pair<int, std::string> last;
    // How many rows have a "worked" field at all. The wording of the label is checked in the pass
    // over the rows, so changing a label from one duration to another leaves this number alone.
    int workedRows;
    // Places and id numbers drift apart where numbers are skipped or rows were inserted. In
    // "dn-hq" the numbers 9, 13 and 22 are skipped, so the reaction at place 22 sits on row
    // "dn/hq-025". A row inserted above a reaction moves its place up by one.
    std::set<int> reactionRows;     // places in the scene, from 1
    // Used only when numbersInOrder is empty. With {8}, as in "hs-quality", place 7 has number 7
    // and place 8 has number 9, so the 51 rows of that scene end at 052.
    std::set<int> absentNumbers{};  // id numbers a scene skips; the others run on from 001
    // Where rows were added after a scene was first numbered, the id numbers in array order.
    std::vector<int> numbersInOrder{};
    // Where inserted rows carry a letter after the number ("006a"), the id tails in array order.
    std::vector<std::string> tailsInOrder{};
};

const std::vector<SceneExpectation>& expectations() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and the loop over the files can ask for it again without rebuilding it. Editing a
    // script means editing its entry here too: one added row of a person raises the row count, the
    // "person" count and that speaker's count, and it shifts the place of each reaction after it.
    static const std::vector<SceneExpectation> table{
        {"agency-all-hands",
         "agy/ah-",
         141,
         {{"person", 95}, {"agent", 42}, {"packet", 1}, {"event", 2}, {"authorization", 1}},
         {{"{cast:Account executive}", 17},
          {"{cast:Finance & ops}", 14},
          {"{cast:Marketing ops}", 13},
          {"{cast:Head of growth}", 13},
          {"{cast:Design lead}", 12},
          {"{cast:Product manager}", 12},
          {"{cast:Brand & content}", 5},
          {"{cast:Social media}", 4},
          {"{cast:Data science}", 4},
          {"{cast:Community}", 1},
          {"{coordinator}", 39},
          {"GTM", 4}},
         {180, "8:00"},
         {0, "9:30"},
         13,
         {115, 120, 127, 130, 134, 141}},
        {"agency-command-center",
         "agy/cc-",
         185,
         {{"person", 104},
          {"agent", 72},
          {"packet", 2},
          {"table", 3},
          {"event", 2},
          {"card", 1},
          {"authorization", 1}},
         {{"{coordinator}", 40},
          {"Performance Marketing Agent", 26},
          {"SEO & Content Agent", 6},
          {"Design", 3},
          {"Influencer Partnerships Agent", 2},
          {"{cast:Account executive}", 29},
          {"{cast:Data science}", 18},
          {"{cast:Head of growth}", 12},
          {"{cast:Product manager}", 15},
          {"{cast:Design lead}", 10},
          {"{cast:Marketing ops}", 3},
          {"{cast:Lifecycle marketing}", 9},
          {"{cast:Brand & content}", 2},
          {"{cast:Finance & ops}", 4},
          {"{cast:Community}", 1},
          {"{cast:Social media}", 1}},
         {177, "9:00"},
         {0, "10:00"},
         31,
         {151, 160, 168, 173, 177, 185}},
        {"agency-performance",
         "agy/perf-",
         133,
         {{"person", 62}, {"agent", 65}, {"table", 4}, {"event", 2}},
         {{"Performance Marketing Agent", 69},
          {"{cast:Data science}", 33},
          {"{cast:Head of growth}", 9},
          {"{cast:Marketing ops}", 5},
          {"{cast:Account executive}", 5},
          {"{cast:Finance & ops}", 5},
          {"{cast:Lifecycle marketing}", 4},
          {"{cast:Product manager}", 1}},
         {171, "9:00"},
         {0, "9:50"},
         28,
         {109, 115, 125, 133}},
        {"agency-paid-ads",
         "agy/paid-",
         127,
         {{"person", 54}, {"agent", 68}, {"packet", 2}, {"table", 1}, {"event", 1}, {"task", 1}},
         {{"Performance Marketing Agent", 65},
          {"Design", 6},
          {"{cast:Head of growth}", 18},
          {"{cast:Design lead}", 14},
          {"{cast:Data science}", 7},
          {"{cast:Social media}", 5},
          {"{cast:Marketing ops}", 3},
          {"{cast:Finance & ops}", 3},
          {"{cast:Lifecycle marketing}", 2},
          {"{cast:Brand & content}", 1},
          {"{cast:Community}", 1}},
         {169, "8:30"},
         {0, "10:10"},
         28,
         {97, 103, 110, 127}},
        {"agency-influencer",
         "agy/inf-",
         122,
         {{"person", 64}, {"agent", 52}, {"packet", 1}, {"table", 2}, {"event", 2}, {"card", 1}},
         {{"{cast:Community}", 38},
          {"Influencer Partnerships Agent", 55},
          {"{cast:Social media}", 5},
          {"{cast:Head of growth}", 5},
          {"{cast:Account executive}", 4},
          {"{cast:Brand & content}", 3},
          {"{cast:Data science}", 3},
          {"{cast:Product manager}", 2},
          {"{cast:Finance & ops}", 2},
          {"{cast:Design lead}", 2}},
         {174, "10:00"},
         {0, "10:20"},
         20,
         {108, 117, 122}},
        {"agency-seo",
         "agy/seo-",
         130,
         {{"person", 59},
          {"agent", 65},
          {"packet", 1},
          {"table", 2},
          {"event", 2},
          {"authorization", 1}},
         {{"{cast:Brand & content}", 24},
          {"SEO & Content Agent", 68},
          {"{cast:Head of growth}", 11},
          {"{cast:Data science}", 11},
          {"{cast:Account executive}", 6},
          {"{cast:Lifecycle marketing}", 3},
          {"{cast:Design lead}", 2},
          {"{cast:Product manager}", 2}},
         {173, "9:15"},
         {0, "10:40"},
         32,
         {111, 116, 125, 130}},
        {"agency-new-business",
         "agy/nb-",
         161,
         {{"person", 86},
          {"agent", 64},
          {"packet", 2},
          {"table", 1},
          {"event", 2},
          {"task", 1},
          {"card", 4},
          {"authorization", 1}},
         {{"{cast:Account executive}", 28},
          {"{cast:Head of growth}", 21},
          {"{cast:Finance & ops}", 9},
          {"{cast:Brand & content}", 9},
          {"{cast:Design lead}", 8},
          {"{cast:Product manager}", 4},
          {"{cast:Community}", 3},
          {"{cast:Marketing ops}", 2},
          {"{cast:Data science}", 1},
          {"{cast:Lifecycle marketing}", 1},
          {"{coordinator}", 29},
          {"GTM", 19},
          {"SEO & Content Agent", 8},
          {"Design", 4},
          {"Performance Marketing Agent", 4},
          {"Influencer Partnerships Agent", 3}},
         {179, "8:30"},
         {0, "9:45"},
         25,
         {147, 156, 161}},
        {"startup-all-hands",
         "ai/ah-",
         224,
         {{"person", 165},
          {"agent", 47},
          {"event", 4},
          {"packet", 4},
          {"authorization", 2},
          {"table", 2}},
         {{"{cast:Cofounder & CEO}", 43},
          {"{coordinator}", 38},
          {"{cast:Head of product}", 23},
          {"{cast:Finance & ops}", 16},
          {"{cast:Cofounder & CTO}", 13},
          {"{cast:ML engineer}", 9},
          {"{cast:Legal & compliance}", 9},
          {"{cast:Head of growth}", 8},
          {"{cast:Infrastructure}", 7},
          {"{cast:Data science}", 7},
          {"{cast:Product manager}", 7},
          {"{cast:Founding engineer}", 5},
          {"Product Strategy Agent", 5},
          {"{cast:Account executive}", 5},
          {"GTM", 5},
          {"Web", 4},
          {"{cast:Design lead}", 4},
          {"{cast:Brand & content}", 4},
          {"{cast:User research}", 3},
          {"Design", 1},
          {"{cast:Full-stack engineer}", 1},
          {"{cast:Mobile engineer}", 1}},
         {179, "9:02"},
         {0, "11:00"},
         53,
         {95, 143, 150, 163, 176, 179, 190, 210},
         {},
         {0,   1,   2,   101, 102, 103, 3,   4,   104, 105, 106, 107, 5,   6,   108, 109, 110, 111,
          112, 113, 7,   8,   114, 115, 116, 117, 9,   10,  11,  118, 119, 120, 121, 12,  122, 123,
          124, 13,  14,  125, 126, 127, 15,  16,  17,  128, 129, 130, 18,  131, 132, 133, 19,  20,
          134, 135, 136, 21,  22,  23,  137, 24,  138, 139, 140, 141, 25,  142, 143, 144, 26,  27,
          145, 146, 147, 148, 28,  29,  149, 150, 151, 152, 30,  153, 154, 155, 31,  156, 157, 32,
          33,  158, 159, 160, 34,  35,  161, 162, 163, 164, 165, 166, 36,  37,  167, 168, 169, 38,
          39,  170, 171, 40,  41,  172, 173, 174, 175, 42,  43,  44,  45,  46,  176, 177, 178, 179,
          180, 47,  48,  181, 182, 183, 49,  184, 185, 186, 50,  187, 188, 189, 190, 191, 51,  52,
          192, 193, 194, 195, 53,  54,  55,  196, 197, 198, 199, 200, 201, 56,  202, 203, 204, 205,
          206, 207, 208, 209, 210, 57,  211, 212, 213, 58,  59,  214, 215, 60,  61,  216, 217, 62,
          218, 219, 220, 221, 222, 223, 224, 225, 63,  64,  226, 227, 228, 229, 230, 231, 232, 65,
          233, 234, 66,  235, 236, 237, 67,  68,  238, 239, 240, 69,  241, 242, 243, 244, 245, 70,
          246, 71,  72,  247, 248, 249, 250, 251}},
        {"startup-product",
         "ai/pr-",
         135,
         {{"person", 80},
          {"agent", 46},
          {"packet", 3},
          {"card", 2},
          {"task", 2},
          {"authorization", 1},
          {"table", 1}},
         {{"Product Strategy Agent", 34},
          {"{cast:Head of product}", 25},
          {"{cast:Product manager}", 14},
          {"{cast:User research}", 10},
          {"Design", 8},
          {"{cast:Brand & content}", 7},
          {"{coordinator}", 6},
          {"{cast:Cofounder & CEO}", 4},
          {"{cast:Founding engineer}", 4},
          {"{cast:Finance & ops}", 4},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Account executive}", 3},
          {"{cast:Cofounder & CTO}", 2},
          {"Web", 2},
          {"{cast:ML engineer}", 2},
          {"{cast:Data science}", 1},
          {"{cast:Full-stack engineer}", 1}},
         {170, "10:00"},
         {0, "10:45"},
         48,
         {107, 117},
         {},
         {1,   101, 102, 2,   3,   4,   103, 104, 105, 106, 5,   107, 6,   7,   108, 109, 110,
          111, 8,   9,   112, 113, 114, 10,  11,  115, 116, 12,  13,  117, 118, 119, 14,  120,
          15,  121, 122, 123, 16,  17,  18,  124, 125, 126, 19,  20,  127, 128, 129, 21,  22,
          130, 131, 132, 133, 134, 135, 136, 137, 23,  24,  25,  138, 139, 140, 26,  27,  141,
          28,  29,  142, 143, 144, 145, 146, 147, 148, 149, 30,  31,  150, 151, 152, 153, 154,
          155, 32,  33,  34,  35,  156, 157, 158, 36,  37,  159, 160, 161, 162, 38,  39,  40,
          41,  163, 164, 42,  43,  165, 166, 167, 168, 169, 44,  170, 171, 172, 45,  46,  173,
          174, 175, 176, 177, 47,  48,  49,  178, 179, 180, 50,  51,  52,  181, 182, 183}},
        {"startup-engineering",
         "ai/en-",
         189,
         {{"person", 96},
          {"agent", 78},
          {"packet", 6},
          {"task", 3},
          {"event", 2},
          {"authorization", 2},
          {"table", 1},
          {"card", 1}},
         {{"Engineering Agent", 81},
          {"{cast:Infrastructure}", 28},
          {"{cast:Full-stack engineer}", 17},
          {"{cast:Cofounder & CTO}", 15},
          {"{cast:Founding engineer}", 10},
          {"{cast:ML engineer}", 10},
          {"{cast:Quality engineering}", 7},
          {"{cast:Mobile engineer}", 5},
          {"{coordinator}", 4},
          {"{cast:Brand & content}", 2},
          {"{cast:Finance & ops}", 1},
          {"{cast:Data science}", 1}},
         {178, "9:30"},
         {0, "11:00"},
         83,
         {139, 163},
         {},
         {1,   2,   101, 102, 3,   103, 4,   104, 105, 106, 5,   6,   107, 108, 109, 110, 111, 7,
          112, 113, 8,   9,   10,  114, 115, 11,  116, 117, 118, 119, 120, 12,  13,  121, 122, 123,
          124, 125, 126, 127, 14,  128, 129, 15,  130, 16,  17,  131, 132, 133, 134, 135, 136, 137,
          18,  19,  138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 20,  152,
          153, 21,  154, 155, 156, 157, 158, 22,  159, 160, 161, 162, 23,  24,  163, 164, 165, 25,
          166, 26,  167, 168, 169, 27,  28,  170, 171, 172, 29,  30,  31,  173, 174, 175, 176, 177,
          32,  178, 33,  179, 180, 34,  181, 35,  182, 183, 184, 36,  185, 186, 187, 188, 189, 190,
          191, 192, 37,  38,  39,  193, 194, 40,  195, 196, 197, 198, 41,  199, 200, 201, 202, 42,
          43,  203, 204, 205, 206, 44,  207, 45,  208, 209, 46,  210, 211, 47,  212, 48,  213, 214,
          49,  215, 216, 217, 50,  218, 219, 220, 221, 222, 51,  52,  223, 224, 225, 226, 227, 53,
          228, 229, 230, 231, 54,  232, 55,  233, 234}},
        {"startup-marketing",
         "ai/mk-",
         112,
         {{"agent", 61},
          {"person", 43},
          {"packet", 3},
          {"event", 2},
          {"authorization", 1},
          {"task", 1},
          {"table", 1}},
         {{"Marketing & Launch Agent", 26},
          {"GTM", 24},
          {"{cast:Head of growth}", 17},
          {"{cast:Brand & content}", 16},
          {"Web", 8},
          {"Design", 6},
          {"{cast:Cofounder & CEO}", 4},
          {"{cast:Social media}", 4},
          {"{cast:Head of product}", 2},
          {"{coordinator}", 1}},
         {111, "9:15"},
         {0, "11:30"},
         65,
         {37, 90},
         {},
         {1,   101, 2,   3,   102, 103, 104, 105, 4,   5,   6,   106, 107, 108, 109, 110,
          7,   111, 112, 113, 114, 115, 8,   9,   116, 117, 118, 119, 120, 121, 122, 10,
          11,  123, 12,  124, 13,  125, 126, 14,  127, 128, 129, 130, 15,  16,  131, 132,
          133, 17,  18,  134, 19,  135, 136, 137, 138, 139, 20,  21,  140, 141, 142, 143,
          22,  23,  144, 145, 146, 147, 148, 24,  149, 25,  26,  150, 151, 152, 153, 27,
          154, 155, 28,  156, 157, 29,  158, 159, 160, 30,  161, 162, 31,  163, 164, 165,
          166, 32,  33,  167, 34,  168, 169, 170, 171, 172, 35,  173, 174, 36,  175, 176}},
        {"startup-launch",
         "ai/la-",
         113,
         {{"person", 71},
          {"agent", 32},
          {"packet", 4},
          {"task", 2},
          {"table", 2},
          {"event", 1},
          {"authorization", 1}},
         {{"{coordinator}", 34},
          {"{cast:Product manager}", 20},
          {"{cast:Cofounder & CEO}", 12},
          {"{cast:Infrastructure}", 6},
          {"{cast:Brand & content}", 6},
          {"{cast:Full-stack engineer}", 5},
          {"Marketing & Launch Agent", 4},
          {"{cast:Data science}", 4},
          {"{cast:Mobile engineer}", 3},
          {"{cast:Head of growth}", 3},
          {"{cast:Account executive}", 3},
          {"{cast:Cofounder & CTO}", 2},
          {"{cast:Social media}", 2},
          {"{cast:Founding engineer}", 1},
          {"{cast:Design lead}", 1},
          {"{cast:Finance & ops}", 1},
          {"{cast:Legal & compliance}", 1},
          {"{cast:Quality engineering}", 1}},
         {45, "9:00"},
         {0, "10:00"},
         37,
         {39, 63, 78, 85, 88, 104},
         {},
         {0,   1,   101, 102, 103, 2,   3,   104, 105, 106, 107, 108, 4,   5,   109, 6,   110,
          111, 112, 113, 114, 7,   115, 8,   9,   116, 117, 118, 119, 120, 121, 122, 10,  11,
          123, 124, 125, 126, 127, 128, 130, 12,  13,  129, 131, 132, 14,  133, 15,  16,  134,
          135, 136, 137, 138, 17,  18,  139, 19,  20,  140, 141, 21,  22,  142, 23,  24,  143,
          144, 145, 146, 25,  147, 26,  27,  28,  148, 29,  30,  149, 150, 151, 152, 31,  153,
          32,  154, 33,  155, 156, 157, 158, 34,  35,  36,  37,  159, 160, 161, 162, 163, 164,
          38,  39,  165, 166, 167, 168, 40,  169, 170, 171, 172}},

        {"mkt-hq",
         "mkt/hq-",
         259,
         {{"person", 134},
          {"agent", 109},
          {"packet", 3},
          {"table", 5},
          {"event", 3},
          {"task", 3},
          {"card", 1},
          {"authorization", 1}},
         {{"{coordinator}", 61},
          {"{cast:Head of growth}", 29},
          {"{cast:Finance & ops}", 17},
          {"{cast:Brand & content}", 15},
          {"Content Studio Agent", 14},
          {"{cast:Marketing ops}", 14},
          {"GTM", 13},
          {"Lifecycle Agent", 13},
          {"{cast:Data science}", 12},
          {"{cast:Lifecycle marketing}", 12},
          {"{cast:Design lead}", 11},
          {"Claims Review Agent", 10},
          {"{cast:Legal & compliance}", 9},
          {"{cast:Community}", 8},
          {"{cast:Social media}", 7},
          {"Paid Media Agent", 4},
          {"Design", 2}},
         {180, "8:00"},
         {0, "10:40"},
         50,
         {193, 205, 220, 221, 251}},
        {"mkt-lifecycle",
         "mkt/life-",
         206,
         {{"person", 101},
          {"agent", 96},
          {"packet", 2},
          {"table", 2},
          {"event", 2},
          {"task", 1},
          {"card", 1},
          {"authorization", 1}},
         {{"Lifecycle Agent", 83},
          {"{cast:Lifecycle marketing}", 54},
          {"Claims Review Agent", 9},
          {"{cast:Brand & content}", 9},
          {"{cast:Marketing ops}", 9},
          {"Content Studio Agent", 8},
          {"{cast:Data science}", 7},
          {"{cast:Legal & compliance}", 7},
          {"{cast:Finance & ops}", 6},
          {"{cast:Head of growth}", 4},
          {"{cast:Community}", 2},
          {"{cast:Design lead}", 2},
          {"{cast:Social media}", 1}},
         {178, "8:15"},
         {0, "11:20"},
         34,
         {167, 194}},
        {"mkt-content",
         "mkt/con-",
         212,
         {{"person", 107},
          {"agent", 99},
          {"packet", 2},
          {"event", 2},
          {"card", 1},
          {"authorization", 1}},
         {{"Content Studio Agent", 63},
          {"{cast:Design lead}", 40},
          {"{cast:Brand & content}", 37},
          {"Design", 18},
          {"{cast:Social media}", 16},
          {"Claims Review Agent", 10},
          {"{coordinator}", 9},
          {"{cast:Community}", 6},
          {"{cast:Legal & compliance}", 6},
          {"GTM", 1},
          {"{cast:Finance & ops}", 1},
          {"{cast:Head of growth}", 1}},
         {176, "9:10"},
         {0, "11:30"},
         30,
         {199, 200}},
        {"mkt-paid",
         "mkt/paid-",
         208,
         {{"person", 100},
          {"agent", 97},
          {"packet", 2},
          {"table", 5},
          {"event", 2},
          {"card", 1},
          {"authorization", 1}},
         {{"Paid Media Agent", 77},
          {"{cast:Head of growth}", 47},
          {"{cast:Finance & ops}", 17},
          {"{coordinator}", 17},
          {"{cast:Data science}", 16},
          {"{cast:Marketing ops}", 14},
          {"GTM", 6},
          {"Claims Review Agent", 4},
          {"{cast:Design lead}", 4},
          {"{cast:Brand & content}", 1},
          {"{cast:Legal & compliance}", 1}},
         {175, "8:20"},
         {0, "11:15"},
         32,
         {164}},
        {"mkt-analytics",
         "mkt/an-",
         161,
         {{"person", 83}, {"agent", 74}, {"packet", 1}, {"table", 2}, {"event", 1}},
         {{"{cast:Data science}", 38},
          {"{coordinator}", 38},
          {"Paid Media Agent", 23},
          {"{cast:Head of growth}", 15},
          {"{cast:Marketing ops}", 14},
          {"Lifecycle Agent", 10},
          {"{cast:Finance & ops}", 9},
          {"{cast:Lifecycle marketing}", 6},
          {"GTM", 4},
          {"Claims Review Agent", 2},
          {"{cast:Community}", 1}},
         {172, "9:00"},
         {0, "11:40"},
         23,
         {108, 153}},
        {"shop-all-hands",
         "ecm/ah-",
         145,
         {{"person", 82}, {"agent", 56}, {"packet", 3}, {"table", 1}, {"event", 2}, {"task", 1}},
         {{"Inventory Planning Agent", 19},
          {"{cast:Operations manager}", 19},
          {"{coordinator}", 16},
          {"Logistics Agent", 13},
          {"{cast:Fulfillment lead}", 13},
          {"Demand Agent", 12},
          {"{cast:Cofounder & CEO}", 9},
          {"{cast:Finance & ops}", 9},
          {"{cast:Head of product}", 9},
          {"{cast:Data science}", 8},
          {"{cast:Marketing ops}", 6},
          {"{cast:Legal & compliance}", 5},
          {"{cast:Customer success}", 3},
          {"{cast:Support lead}", 1}},
         {180, "8:55"},
         {0, "8:50"},
         27,
         {120, 125, 130, 140, 145}},
        {"shop-cx",
         "ecm/cx-",
         94,
         {{"person", 55}, {"agent", 38}, {"packet", 1}},
         {{"{coordinator}", 33},
          {"{cast:Customer success}", 23},
          {"{cast:Support lead}", 23},
          {"Inventory Planning Agent", 4},
          {"{cast:Head of product}", 4},
          {"{cast:Marketing ops}", 3},
          {"Logistics Agent", 2},
          {"{cast:Fulfillment lead}", 1},
          {"{cast:Operations manager}", 1}},
         {179, "10:20"},
         {0, "9:45"},
         17,
         {78, 81, 94}},
        {"shop-demand",
         "ecm/dem-",
         82,
         {{"person", 53}, {"agent", 25}, {"packet", 1}, {"table", 2}, {"authorization", 1}},
         {{"Demand Agent", 28},
          {"{cast:Data science}", 26},
          {"{cast:Operations manager}", 10},
          {"{cast:Head of product}", 9},
          {"{cast:Finance & ops}", 4},
          {"{cast:Marketing ops}", 4}},
         {178, "11:30"},
         {0, "10:20"},
         12,
         {74, 75, 82}},
        {"shop-inventory",
         "ecm/inv-",
         82,
         {{"person", 50}, {"agent", 26}, {"packet", 2}, {"table", 4}},
         {{"Inventory Planning Agent", 32},
          {"{cast:Fulfillment lead}", 19},
          {"{cast:Operations manager}", 19},
          {"{cast:Head of product}", 9},
          {"{cast:Data science}", 3}},
         {180, "10:30"},
         {0, "6:50"},
         14,
         {73, 77}},
        {"shop-po-1048",
         "ecm/po48-",
         95,
         {{"person", 58},
          {"agent", 30},
          {"packet", 1},
          {"task", 2},
          {"card", 3},
          {"authorization", 1}},
         {{"{cast:Operations manager}", 25},
          {"Inventory Planning Agent", 17},
          {"{cast:Head of product}", 11},
          {"Logistics Agent", 10},
          {"{cast:Finance & ops}", 9},
          {"{cast:Legal & compliance}", 9},
          {"{cast:Fulfillment lead}", 4},
          {"{coordinator}", 4}},
         {148, "9:40"},
         {0, "8:40"},
         16,
         {86, 93}},
        {"shop-po-1051",
         "ecm/po51-",
         58,
         {{"person", 28}, {"agent", 29}, {"card", 1}},
         {{"Inventory Planning Agent", 20},
          {"{cast:Operations manager}", 13},
          {"Logistics Agent", 9},
          {"{cast:Finance & ops}", 7},
          {"{cast:Fulfillment lead}", 4},
          {"{cast:Head of product}", 3},
          {"{cast:Legal & compliance}", 1}},
         {134, "10:20"},
         {0, "9:05"},
         10,
         {51, 58}},
        {"shop-po-1052",
         "ecm/po52-",
         64,
         {{"person", 36}, {"agent", 26}, {"task", 1}, {"card", 1}},
         {{"Inventory Planning Agent", 21},
          {"{cast:Head of product}", 19},
          {"{cast:Operations manager}", 8},
          {"Logistics Agent", 3},
          {"{cast:Finance & ops}", 3},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Fulfillment lead}", 2},
          {"Demand Agent", 1},
          {"{cast:Data science}", 1},
          {"{coordinator}", 1}},
         {76, "10:15"},
         {0, "9:55"},
         10,
         {52, 64}},
        {"shop-warehouse",
         "ecm/wh-",
         95,
         {{"person", 53}, {"agent", 40}, {"task", 1}, {"authorization", 1}},
         {{"{cast:Fulfillment lead}", 42},
          {"Logistics Agent", 40},
          {"{cast:Operations manager}", 8},
          {"{cast:Support lead}", 2},
          {"{cast:Customer success}", 1}},
         {179, "6:15"},
         {0, "6:25"},
         14,
         {85, 90}},
        {"shop-shipping",
         "ecm/ship-",
         82,
         {{"person", 45}, {"agent", 35}, {"table", 1}, {"card", 1}},
         {{"Logistics Agent", 36},
          {"{cast:Fulfillment lead}", 28},
          {"{cast:Finance & ops}", 9},
          {"{cast:Operations manager}", 5},
          {"{cast:Head of product}", 1},
          {"{cast:Marketing ops}", 1},
          {"{cast:Support lead}", 1}},
         {174, "6:30"},
         {0, "6:35"},
         16,
         {76, 82}},
        {"shop-finance",
         "ecm/fin-",
         84,
         {{"person", 48}, {"agent", 33}, {"packet", 1}, {"table", 1}, {"card", 1}},
         {{"{cast:Finance & ops}", 28},
          {"Inventory Planning Agent", 26},
          {"{cast:Legal & compliance}", 10},
          {"{coordinator}", 9},
          {"{cast:Cofounder & CEO}", 4},
          {"{cast:Marketing ops}", 3},
          {"{cast:Operations manager}", 2},
          {"{cast:Head of product}", 1}},
         {177, "10:30"},
         {0, "9:40"},
         15,
         {80, 84}},
        {"dn-hq",
         "dn/hq-",
         58,
         {{"person", 42}, {"agent", 8}, {"packet", 4}, {"event", 3}, {"task", 1}},
         {{"{cast:Practice owner, DDS}", 15},
          {"{cast:Insurance & billing}", 8},
          {"{cast:Lead hygienist}", 7},
          {"{cast:Office manager}", 5},
          {"{cast:Treatment coordinator}", 4},
          {"{cast:Associate dentist}", 3},
          {"{coordinator}", 10},
          {"Recall Agent", 2}},
         {180, "8:02"},
         {0, "9:05"},
         8,
         {22, 54},
         {9, 13, 22, 26, 30, 38, 42, 46, 54, 56, 61, 63, 64, 67, 68, 69, 71}},
        {"dn-schedule",
         "dn/sch-",
         34,
         {{"person", 20}, {"agent", 9}, {"table", 3}, {"event", 2}},
         {{"{cast:Office manager}", 8},
          {"{cast:Lead hygienist}", 4},
          {"{cast:Associate dentist}", 3},
          {"{cast:Practice owner, DDS}", 2},
          {"{cast:Insurance & billing}", 2},
          {"{cast:Treatment coordinator}", 1},
          {"Scheduling Agent", 12}},
         {176, "7:50"},
         {0, "8:50"},
         2,
         {13},
         {7, 18, 27, 30, 36, 37, 38, 40, 42}},
        {"dn-treatment",
         "dn/trt-",
         43,
         {{"person", 33}, {"agent", 5}, {"packet", 3}, {"event", 2}},
         {{"{cast:Treatment coordinator}", 10},
          {"{cast:Practice owner, DDS}", 9},
          {"{cast:Associate dentist}", 9},
          {"{cast:Lead hygienist}", 3},
          {"{cast:Insurance & billing}", 1},
          {"{cast:Office manager}", 1},
          {"Treatment Plan Agent", 8}},
         {170, "7:40"},
         {0, "9:30"},
         3,
         {13, 40},
         {6, 18, 20, 30, 34, 44, 45, 50}},
        {"dn-billing",
         "dn/bil-",
         36,
         {{"person", 21}, {"agent", 8}, {"table", 3}, {"packet", 1}, {"event", 2}, {"card", 1}},
         {{"{cast:Insurance & billing}", 13},
          {"{cast:Practice owner, DDS}", 4},
          {"{cast:Lead hygienist}", 2},
          {"{cast:Associate dentist}", 1},
          {"{cast:Treatment coordinator}", 1},
          {"Claims Agent", 12}},
         {178, "8:30"},
         {0, "10:15"},
         5,
         {36},
         {3, 9, 15, 22, 31, 35, 40, 42}},
        {"hs-hq",
         "hs/hq-",
         94,
         {{"person", 75}, {"agent", 11}, {"packet", 3}, {"event", 4}, {"task", 1}},
         {{"{cast:Chief medical officer}", 18},
          {"{cast:Nursing director}", 15},
          {"{cast:Emergency medicine}", 13},
          {"{cast:Patient flow manager}", 12},
          {"{cast:Quality & safety}", 9},
          {"{cast:Revenue cycle}", 8},
          {"{coordinator}", 9},
          {"Bed Flow Agent", 3},
          {"Discharge Agent", 2}},
         {180, "8:05"},
         {0, "8:30"},
         13,
         {33, 49, 69, 94},
         {6, 13, 23, 32, 35, 45, 53, 80, 88, 93, 103}},
        {"hs-flow",
         "hs/flw-",
         54,
         {{"person", 35}, {"agent", 15}, {"table", 3}, {"event", 1}},
         {{"{cast:Patient flow manager}", 17},
          {"{cast:Nursing director}", 9},
          {"{cast:Emergency medicine}", 8},
          {"{cast:Quality & safety}", 1},
          {"Bed Flow Agent", 13},
          {"Discharge Agent", 5}},
         {176, "8:20"},
         {3, "10:10"},
         11,
         {33, 54},
         {16, 18, 28}},
        {"hs-quality",
         "hs/qly-",
         51,
         {{"person", 41}, {"agent", 6}, {"packet", 1}, {"event", 2}, {"task", 1}},
         {{"{cast:Quality & safety}", 24},
          {"{cast:Chief medical officer}", 9},
          {"{cast:Nursing director}", 5},
          {"{cast:Emergency medicine}", 3},
          {"Safety Signal Agent", 7}},
         {174, "10:00"},
         {1, "15:10"},
         5,
         {50},
         {8}},
        {"hs-revenue",
         "hs/rev-",
         45,
         {{"person", 32}, {"agent", 8}, {"table", 3}, {"event", 2}},
         {{"{cast:Revenue cycle}", 20},
          {"{cast:Chief medical officer}", 9},
          {"{cast:Patient flow manager}", 3},
          {"Coding Review Agent", 11}},
         {173, "8:30"},
         {0, "9:10"},
         8,
         {15, 44}},
        {"ls-hq",
         "ls/hq-",
         74,
         {{"person", 58}, {"agent", 8}, {"packet", 2}, {"event", 4}, {"task", 1}, {"card", 1}},
         {{"{cast:Chief scientific officer}", 15},
          {"{cast:Principal investigator}", 13},
          {"{cast:Assay development}", 12},
          {"{cast:Lab operations}", 7},
          {"{cast:Bioinformatics}", 7},
          {"{cast:Study coordinator}", 4},
          {"{coordinator}", 5},
          {"Protocol Agent", 3},
          {"Assay QC Agent", 1},
          {"Literature Agent", 1}},
         {180, "8:05"},
         {0, "9:31"},
         10,
         {39, 55, 62, 69}},
        {"ls-lab",
         "ls/lab-",
         42,
         {{"person", 23}, {"agent", 12}, {"packet", 2}, {"table", 2}, {"event", 2}, {"task", 1}},
         {{"{cast:Lab operations}", 10},
          {"{cast:Assay development}", 11},
          {"{cast:Study coordinator}", 1},
          {"{cast:Principal investigator}", 1},
          {"Sample Chain Agent", 8},
          {"Assay QC Agent", 8}},
         {179, "7:50"},
         {4, "16:40"},
         16,
         {15, 35, 42}},
        {"ls-study",
         "ls/std-",
         43,
         {{"person", 29}, {"agent", 7}, {"packet", 1}, {"table", 3}, {"event", 3}},
         {{"{cast:Study coordinator}", 18},
          {"{cast:Principal investigator}", 8},
          {"{cast:Chief scientific officer}", 2},
          {"{cast:Lab operations}", 1},
          {"Protocol Agent", 10},
          {"Literature Agent", 1}},
         {177, "10:00"},
         {0, "10:52"},
         11,
         {23, 43}},
        {"ls-data",
         "ls/dat-",
         38,
         {{"person", 29}, {"agent", 4}, {"packet", 3}, {"table", 1}, {"event", 1}},
         {{"{cast:Bioinformatics}", 15},
          {"{cast:Chief scientific officer}", 8},
          {"{cast:Principal investigator}", 3},
          {"{cast:Assay development}", 3},
          {"{coordinator}", 3},
          {"Assay QC Agent", 3},
          {"Literature Agent", 2}},
         {174, "14:00"},
         {0, "10:26"},
         8,
         {17, 26, 38}},
        {"ph-hq",
         "ph/hq-",
         72,
         {{"person", 59}, {"agent", 6}, {"packet", 2}, {"table", 1}, {"event", 3}, {"task", 1}},
         {{"{cast:Commercial lead}", 17},
          {"{cast:Medical affairs lead}", 12},
          {"{cast:Regulatory affairs}", 10},
          {"{cast:Pharmacovigilance}", 7},
          {"{cast:Clinical operations}", 7},
          {"{cast:Quality assurance}", 6},
          {"{coordinator}", 6},
          {"Promotional Review Agent", 3}},
         {180, "8:12"},
         {0, "9:40"},
         9,
         {16, 28, 38, 59}},
        {"ph-regulatory",
         "ph/reg-",
         44,
         {{"person", 32}, {"agent", 6}, {"table", 2}, {"event", 2}, {"card", 2}},
         {{"{cast:Regulatory affairs}", 20},
          {"{cast:Pharmacovigilance}", 4},
          {"{cast:Clinical operations}", 3},
          {"{cast:Medical affairs lead}", 3},
          {"{cast:Quality assurance}", 2},
          {"Regulatory Watch Agent", 7},
          {"{coordinator}", 1}},
         {179, "8:30"},
         {0, "8:45"},
         8,
         {}},
        {"ph-safety",
         "ph/sfy-",
         37,
         {{"person", 23},
          {"agent", 8},
          {"packet", 1},
          {"table", 2},
          {"event", 2},
          {"authorization", 1}},
         {{"{cast:Pharmacovigilance}", 14},
          {"{cast:Medical affairs lead}", 4},
          {"{cast:Commercial lead}", 2},
          {"{cast:Regulatory affairs}", 2},
          {"{cast:Clinical operations}", 1},
          {"Adverse Event Agent", 11}},
         {178, "8:20"},
         {0, "8:55"},
         11,
         {22, 35}},
        {"ph-field",
         "ph/fld-",
         34,
         {{"person", 22}, {"agent", 8}, {"packet", 1}, {"event", 2}, {"authorization", 1}},
         {{"{cast:Medical affairs lead}", 11},
          {"{cast:Commercial lead}", 6},
          {"{cast:Pharmacovigilance}", 2},
          {"{cast:Regulatory affairs}", 1},
          {"{cast:Clinical operations}", 1},
          {"{cast:Quality assurance}", 1},
          {"Medical Information Agent", 8},
          {"Promotional Review Agent", 1}},
         {175, "8:40"},
         {0, "9:20"},
         9,
         {34}},
        {"fr-hq",
         "fr/hq-",
         61,
         {{"person", 48}, {"agent", 3}, {"packet", 4}, {"table", 3}, {"event", 3}},
         {{"{cast:Franchise owner}", 30},
          {"{cast:Franchisor field rep}", 8},
          {"{cast:Multi-unit manager}", 7},
          {"{cast:Field operations}", 3},
          {"{coordinator}", 10}},
         {180, "8:02"},
         {0, "11:00"},
         10,
         {60},
         {13, 19, 20, 23, 29, 42, 45}},
        {"fr-stores",
         "fr/str-",
         54,
         {{"person", 44}, {"agent", 7}, {"table", 1}, {"event", 2}},
         {{"{cast:Multi-unit manager}", 15},
          {"{cast:Store manager}", 12},
          {"{cast:Franchise owner}", 12},
          {"{cast:Field operations}", 5},
          {"Store Audit Agent", 8}},
         {177, "7:30"},
         {0, "10:20"},
         7,
         {38, 50},
         {13, 15, 50}},
        {"fr-supply",
         "fr/sup-",
         49,
         {{"person", 28}, {"agent", 16}, {"packet", 2}, {"table", 1}, {"event", 2}},
         {{"{cast:Franchise owner}", 8},
          {"{cast:Multi-unit manager}", 8},
          {"{cast:Field operations}", 6},
          {"{cast:Store manager}", 5},
          {"{cast:Training & compliance}", 1},
          {"Supply Order Agent", 10},
          {"Labor Planning Agent", 9}},
         {174, "8:15"},
         {0, "10:50"},
         15,
         {28},
         {39, 44, 46}},
        {"fr-standards",
         "fr/std-",
         46,
         {{"person", 31},
          {"agent", 8},
          {"packet", 2},
          {"table", 1},
          {"card", 1},
          {"task", 1},
          {"event", 2}},
         {{"{cast:Training & compliance}", 11},
          {"{cast:Franchise owner}", 8},
          {"{cast:Field operations}", 6},
          {"{cast:Franchisor field rep}", 3},
          {"{cast:Store manager}", 2},
          {"{cast:Multi-unit manager}", 1},
          {"Brand Standards Agent", 8},
          {"Store Audit Agent", 3}},
         {171, "8:00"},
         {0, "9:50"},
         8,
         {17, 46},
         {36}},
        {"prod-features",
         "pro/feat-",
         240,
         {{"person", 161},
          {"agent", 63},
          {"event", 6},
          {"packet", 3},
          {"task", 3},
          {"card", 2},
          {"table", 1},
          {"authorization", 1}},
         {{"{coordinator}", 52},
          {"{cast:Head of product}", 38},
          {"{cast:Product manager}", 36},
          {"{cast:Data science}", 16},
          {"Support Review Agent", 15},
          {"{cast:Support lead}", 14},
          {"{cast:Founding engineer}", 12},
          {"{cast:Design lead}", 11},
          {"{cast:User research}", 10},
          {"{cast:Mobile engineer}", 9},
          {"{cast:Legal & compliance}", 8},
          {"{cast:Quality engineering}", 4},
          {"{cast:Full-stack engineer}", 3}},
         {180, "8:40"},
         {0, "9:32"},
         20,
         {195, 205, 213, 223, 231, 239},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006", "007",  "008",  "009",  "010",  "011",
          "012",  "013",  "014",  "015",  "016",  "017", "018",  "019",  "020",  "021",  "022",
          "023",  "024",  "025",  "026",  "027",  "028", "029",  "030",  "031",  "032",  "033",
          "033a", "033b", "034",  "035",  "036",  "037", "038",  "039",  "040",  "041",  "042",
          "043",  "044",  "045",  "046",  "047",  "048", "049",  "050",  "051",  "052",  "053",
          "054",  "055",  "055a", "055b", "055c", "056", "057",  "058",  "059",  "060",  "061",
          "062",  "063",  "063a", "063b", "064",  "065", "066",  "067",  "068",  "068a", "068b",
          "068c", "069",  "070",  "071",  "072",  "073", "073a", "073b", "073c", "074",  "075",
          "076",  "076a", "076b", "077",  "078",  "079", "080",  "081",  "082",  "083",  "084",
          "084a", "084b", "085",  "086",  "087",  "088", "089",  "090",  "091",  "092",  "092a",
          "093",  "094",  "095",  "096",  "097",  "098", "099",  "100",  "100a", "100b", "100c",
          "100d", "101",  "102",  "103",  "104",  "105", "106",  "106a", "106b", "107",  "108",
          "109",  "110",  "111",  "112",  "113",  "114", "115",  "116",  "117",  "118",  "119",
          "120",  "121",  "122",  "123",  "124",  "125", "126",  "127",  "128",  "129",  "130",
          "131",  "132",  "133",  "134",  "135",  "136", "137",  "138",  "139",  "140",  "141",
          "142",  "143",  "144",  "145",  "146",  "147", "148",  "149",  "150",  "151",  "152",
          "153",  "154",  "155",  "156",  "157",  "158", "159",  "160",  "161",  "162",  "163",
          "164",  "165",  "166",  "167",  "168",  "169", "170",  "171",  "172",  "173",  "174",
          "175",  "176",  "177",  "178",  "179",  "180", "181",  "182",  "183",  "184",  "185",
          "186",  "187",  "188",  "189",  "190",  "191", "192",  "193",  "194",  "195",  "196",
          "197",  "198",  "199",  "200",  "201",  "202", "203",  "204",  "205",  "206",  "207",
          "208",  "209",  "210",  "211",  "212",  "213", "214",  "215",  "216"}},
        {"prod-universal-search",
         "pro/us-",
         183,
         {{"person", 120},
          {"agent", 52},
          {"packet", 4},
          {"event", 3},
          {"table", 3},
          {"authorization", 1}},
         {{"Universal Search Agent", 51},
          {"{cast:Product manager}", 35},
          {"{cast:Full-stack engineer}", 19},
          {"{cast:User research}", 13},
          {"{cast:Founding engineer}", 11},
          {"{cast:Design lead}", 11},
          {"{cast:Head of product}", 10},
          {"Design", 8},
          {"{cast:Data science}", 7},
          {"{cast:Quality engineering}", 6},
          {"{cast:Support lead}", 4},
          {"{cast:Legal & compliance}", 4}},
         {148, "9:32"},
         {0, "9:30"},
         18,
         {162, 169, 172, 183},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007", "008", "009",  "010",  "011",
          "012",  "013",  "014",  "015",  "016",  "017",  "018", "019", "020",  "021",  "022",
          "023",  "024",  "025",  "026",  "027",  "028",  "029", "030", "031",  "032",  "033",
          "034",  "035",  "036",  "037",  "037a", "037b", "038", "039", "040",  "041",  "042",
          "042a", "042b", "042c", "042d", "042e", "043",  "044", "045", "045a", "046",  "047",
          "048",  "048a", "049",  "050",  "051",  "052",  "053", "054", "054a", "055",  "056",
          "057",  "057a", "057b", "057c", "057d", "058",  "059", "060", "061",  "062",  "062a",
          "063",  "064",  "065",  "066",  "067",  "068",  "069", "070", "071",  "072",  "072a",
          "072b", "073",  "074",  "075",  "076",  "076a", "077", "078", "079",  "080",  "080a",
          "080b", "080c", "080d", "081",  "082",  "083",  "084", "085", "086",  "087",  "088",
          "089",  "090",  "091",  "091a", "092",  "093",  "094", "095", "096",  "096a", "097",
          "098",  "099",  "100",  "101",  "102",  "103",  "104", "105", "106",  "107",  "108",
          "109",  "110",  "111",  "112",  "113",  "114",  "115", "116", "117",  "118",  "119",
          "119a", "120",  "121",  "122",  "123",  "124",  "125", "126", "127",  "128",  "129",
          "130",  "131",  "132",  "133",  "134",  "135",  "136", "137", "138",  "139",  "140",
          "141",  "142",  "143",  "144",  "145",  "146",  "147", "148", "149",  "150",  "151",
          "152",  "153",  "153a", "154",  "155",  "156",  "157"}},
        {"prod-definition",
         "pro/def-",
         118,
         {{"person", 80},
          {"agent", 32},
          {"event", 2},
          {"authorization", 1},
          {"table", 1},
          {"packet", 1},
          {"task", 1}},
         {{"Universal Search Agent", 24},
          {"{cast:Product manager}", 22},
          {"{cast:Legal & compliance}", 14},
          {"{cast:Founding engineer}", 13},
          {"Design", 10},
          {"{cast:Head of product}", 9},
          {"{cast:Full-stack engineer}", 8},
          {"{cast:Design lead}", 6},
          {"{cast:Quality engineering}", 6},
          {"{cast:User research}", 2}},
         {140, "10:02"},
         {0, "10:20"},
         11,
         {112, 118},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007", "008",  "009",  "010",  "011",
          "012",  "013",  "014",  "015",  "016",  "017",  "018", "019",  "020",  "021",  "022",
          "023",  "024",  "025",  "026",  "027",  "028",  "029", "030",  "031",  "032",  "033",
          "034",  "035",  "036",  "037",  "038",  "039",  "040", "041",  "042",  "043",  "044",
          "045",  "046",  "047",  "048",  "049",  "050",  "051", "052",  "053",  "054",  "055",
          "056",  "057",  "057a", "057b", "057c", "058",  "059", "059a", "059b", "060",  "061",
          "061a", "061b", "061c", "062",  "063",  "064",  "065", "065a", "066",  "067",  "068",
          "069",  "070",  "071",  "072",  "073",  "073a", "074", "075",  "075a", "075b", "075c",
          "076",  "077",  "078",  "079",  "080",  "081",  "082", "083",  "083a", "083b", "084",
          "085",  "086",  "087",  "088",  "089",  "090",  "091", "092",  "093",  "094",  "094a",
          "095",  "096",  "097",  "098",  "099",  "099a", "100", "101"}},
        {"prod-eng-qa",
         "pro/qa-",
         138,
         {{"person", 81}, {"agent", 53}, {"event", 2}, {"authorization", 1}, {"task", 1}},
         {{"Web", 53},
          {"{cast:Quality engineering}", 52},
          {"{cast:Full-stack engineer}", 11},
          {"{cast:Founding engineer}", 10},
          {"{cast:Legal & compliance}", 5},
          {"{cast:Design lead}", 2},
          {"{cast:Data science}", 1}},
         {130, "15:32"},
         {0, "9:40"},
         16,
         {121, 129, 138},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007",  "008",  "009",  "009a", "009b",
          "010",  "011",  "012",  "013",  "013a", "014",  "015",  "016",  "017",  "018",  "019",
          "019a", "020",  "021",  "022",  "022a", "022b", "023",  "024",  "025",  "025a", "026",
          "027",  "027a", "027b", "028",  "029",  "030",  "031",  "031a", "031b", "032",  "033",
          "034",  "035",  "035a", "035b", "036",  "037",  "038",  "039",  "039a", "040",  "041",
          "042",  "043",  "044",  "045",  "045a", "045b", "046",  "047",  "048",  "049",  "049a",
          "050",  "051",  "052",  "052a", "052b", "053",  "054",  "055",  "056",  "057",  "057a",
          "057b", "058",  "059",  "060",  "061",  "062",  "062a", "062b", "063",  "064",  "065",
          "066",  "066a", "067",  "068",  "069",  "070",  "071",  "072",  "073",  "074",  "075",
          "076",  "077",  "078",  "078a", "079",  "080",  "081",  "082",  "083",  "084",  "085",
          "086",  "087",  "088",  "089",  "090",  "091",  "092",  "093",  "094",  "095",  "096",
          "097",  "098",  "099",  "100",  "101",  "102",  "102a", "103",  "104",  "105",  "106",
          "106a", "107",  "108",  "109",  "110",  "111"}},
        {"prod-mobile",
         "pro/mob-",
         123,
         {{"person", 81}, {"agent", 38}, {"event", 2}, {"task", 1}, {"packet", 1}},
         {{"{cast:Mobile engineer}", 36},
          {"Web", 23},
          {"{cast:Data science}", 11},
          {"{cast:Product manager}", 9},
          {"{cast:Design lead}", 9},
          {"Support Review Agent", 9},
          {"Design", 7},
          {"{cast:Head of product}", 5},
          {"{cast:Support lead}", 4},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Quality engineering}", 2},
          {"{cast:Founding engineer}", 1},
          {"{cast:User research}", 1}},
         {95, "9:02"},
         {0, "10:25"},
         10,
         {102, 107, 113, 121},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007",  "008",  "009",  "010",  "011",
          "012",  "013",  "014",  "015",  "016",  "017",  "018",  "019",  "020",  "021",  "022",
          "023",  "024",  "025",  "026",  "027",  "028",  "029",  "030",  "031",  "032",  "033",
          "034",  "035",  "036",  "037",  "038",  "039",  "040",  "041",  "041a", "042",  "043",
          "043a", "043b", "044",  "045",  "046",  "046a", "046b", "047",  "048",  "049",  "049a",
          "050",  "051",  "051a", "051b", "052",  "053",  "054",  "055",  "056",  "057",  "058",
          "058a", "058b", "058c", "059",  "059a", "060",  "061",  "062",  "063",  "064",  "064a",
          "065",  "066",  "067",  "068",  "068a", "068b", "069",  "070",  "070a", "070b", "071",
          "072",  "073",  "073a", "073b", "074",  "075",  "075a", "075b", "076",  "076a", "077",
          "078",  "079",  "080",  "081",  "082",  "082a", "083",  "084",  "085",  "086",  "087",
          "087a", "088",  "089",  "090",  "091",  "092",  "093",  "093a", "094",  "095",  "096",
          "097",  "098"}},
        {"prod-digests",
         "pro/dig-",
         74,
         {{"person", 35},
          {"agent", 19},
          {"packet", 8},
          {"table", 8},
          {"event", 2},
          {"authorization", 1},
          {"task", 1}},
         {{"Digest Agent", 35},
          {"{cast:Head of product}", 10},
          {"{cast:Product manager}", 8},
          {"{cast:Data science}", 6},
          {"{cast:Founding engineer}", 2},
          {"{cast:Mobile engineer}", 2},
          {"{cast:Legal & compliance}", 2},
          {"{cast:Support lead}", 1},
          {"{cast:Quality engineering}", 1},
          {"{cast:Design lead}", 1},
          {"{cast:Full-stack engineer}", 1},
          {"{cast:User research}", 1}},
         {150, "16:20"},
         {0, "10:15"},
         15,
         {58, 62, 69, 73},
         {},
         {},
         {"001", "002",  "003", "004", "005",  "006",  "007", "008", "009", "010", "011",
          "012", "012a", "013", "014", "015",  "015a", "016", "017", "018", "019", "020",
          "021", "021a", "022", "023", "024",  "024a", "025", "026", "027", "028", "029",
          "030", "031",  "032", "033", "033a", "034",  "035", "036", "037", "038", "039",
          "040", "040a", "041", "042", "043",  "044",  "045", "046", "047", "048", "049",
          "050", "051",  "052", "053", "054",  "055",  "056", "057", "058", "059", "060",
          "061", "062",  "063", "064", "065",  "066",  "067", "068"}},

        {"re-hq",
         "re/hq-",
         65,
         {{"person", 50}, {"agent", 8}, {"packet", 2}, {"table", 1}, {"event", 3}, {"task", 1}},
         {{"{cast:Managing broker}", 18},
          {"{cast:Broker of record}", 9},
          {"{cast:Listing agent}", 9},
          {"{cast:Buyer's agent}", 8},
          {"{cast:Marketing & listings}", 4},
          {"{cast:Transaction coordinator}", 2},
          {"{coordinator}", 10},
          {"Transaction Agent", 1}},
         {180, "8:05"},
         {0, "8:30"},
         10,
         {25, 61},
         {17, 18, 32, 63, 66, 70, 71}},
        {"re-listings",
         "re/lst-",
         52,
         {{"person", 38}, {"agent", 9}, {"packet", 1}, {"table", 2}, {"event", 2}},
         {{"{cast:Listing agent}", 15},
          {"{cast:Marketing & listings}", 11},
          {"{cast:Managing broker}", 8},
          {"{cast:Broker of record}", 3},
          {"{cast:Buyer's agent}", 1},
          {"Listing Agent", 7},
          {"Comparables Agent", 3},
          {"Showing Coordinator", 2}},
         {176, "8:30"},
         {2, "10:15"},
         11,
         {25, 48},
         {12, 22, 37, 53}},
        {"re-deals",
         "re/dl-",
         50,
         {{"person", 39}, {"agent", 7}, {"packet", 2}, {"event", 1}, {"card", 1}},
         {{"{cast:Transaction coordinator}", 17},
          {"{cast:Listing agent}", 7},
          {"{cast:Managing broker}", 6},
          {"{cast:Buyer's agent}", 6},
          {"{cast:Broker of record}", 3},
          {"Transaction Agent", 8},
          {"Comparables Agent", 1}},
         {170, "8:15"},
         {0, "8:45"},
         9,
         {46},
         {31}},
        {"re-clients",
         "re/cl-",
         53,
         {{"person", 42}, {"agent", 7}, {"table", 2}, {"event", 2}},
         {{"{cast:Buyer's agent}", 24},
          {"{cast:Managing broker}", 7},
          {"{cast:Listing agent}", 4},
          {"{cast:Marketing & listings}", 4},
          {"{cast:Broker of record}", 2},
          {"{cast:Transaction coordinator}", 1},
          {"Showing Coordinator", 6},
          {"Comparables Agent", 1},
          {"{coordinator}", 2}},
         {168, "9:20"},
         {0, "9:10"},
         9,
         {24, 49},
         {9}},
        {"fund-root",
         "fun/root-",
         144,
         {{"person", 90},
          {"agent", 42},
          {"table", 5},
          {"event", 2},
          {"packet", 2},
          {"authorization", 1},
          {"card", 1},
          {"task", 1}},
         {{"Fundraising Operations Agent", 39},
          {"{cast:Cofounder & CEO}", 37},
          {"{cast:Finance & ops}", 22},
          {"Email Agent", 9},
          {"{cast:Cofounder & CTO}", 7},
          {"{cast:Data science}", 7},
          {"{cast:Legal & compliance}", 7},
          {"{cast:Head of product}", 6},
          {"{cast:Head of growth}", 4},
          {"Research Agent", 1}},
         {180, "8:45"},
         {0, "10:00"},
         18,
         {98, 108, 121, 123, 130, 136},
         {},
         {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
          17,  18,  19,  20,  21,  22,  23,  24,  25,  113, 26,  27,  28,  29,  30,  115,
          31,  32,  33,  114, 34,  35,  116, 36,  37,  117, 38,  39,  118, 40,  41,  42,
          119, 43,  44,  120, 45,  121, 46,  47,  48,  122, 49,  50,  51,  123, 52,  53,
          54,  124, 55,  56,  57,  58,  125, 59,  60,  61,  126, 62,  63,  127, 64,  65,
          128, 66,  67,  68,  129, 69,  70,  71,  130, 72,  73,  74,  131, 75,  76,  77,
          132, 78,  79,  133, 80,  81,  82,  134, 83,  84,  85,  86,  135, 87,  88,  89,
          136, 90,  91,  92,  137, 93,  94,  138, 95,  96,  97,  98,  139, 99,  100, 140,
          101, 102, 103, 141, 104, 142, 105, 106, 107, 143, 108, 109, 144, 110, 111, 112}},
        {"fund-email",
         "fun/mail-",
         48,
         {{"agent", 23}, {"person", 21}, {"event", 2}, {"authorization", 1}, {"card", 1}},
         {{"Email Agent", 23},
          {"{cast:Cofounder & CEO}", 14},
          {"{cast:Finance & ops}", 4},
          {"{cast:Legal & compliance}", 2},
          {"{cast:Head of product}", 1}},
         {139, "14:20"},
         {0, "9:40"},
         5,
         {44}},
        {"fund-quillon-capital",
         "fun/inva-",
         85,
         {{"person", 50}, {"agent", 33}, {"card", 2}},
         {{"{cast:Cofounder & CEO}", 31},
          {"Fundraising Operations Agent", 20},
          {"Email Agent", 12},
          {"{cast:Finance & ops}", 11},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Cofounder & CTO}", 2},
          {"{cast:Data science}", 2},
          {"{cast:Head of product}", 1},
          {"Research Agent", 1}},
         {138, "16:05"},
         {2, "16:45"},
         12,
         {74, 79, 83},
         {},
         {1,  2,  3,  4,  68, 5,  6,  7,  8,  69, 9,  10, 11, 12, 70, 13, 14, 15, 16, 71, 17, 18,
          19, 20, 72, 21, 22, 23, 73, 24, 25, 26, 27, 28, 74, 29, 30, 75, 31, 32, 33, 34, 35, 76,
          36, 37, 38, 39, 40, 77, 41, 42, 43, 44, 78, 45, 46, 47, 79, 48, 49, 50, 80, 51, 52, 53,
          54, 81, 55, 56, 57, 58, 82, 59, 60, 61, 62, 83, 63, 64, 84, 65, 66, 85, 67}},
        {"fund-ostrel-growth",
         "fun/invb-",
         86,
         {{"person", 51}, {"agent", 34}, {"card", 1}},
         {{"{cast:Cofounder & CEO}", 30},
          {"Fundraising Operations Agent", 22},
          {"Email Agent", 12},
          {"{cast:Data science}", 7},
          {"{cast:Finance & ops}", 6},
          {"{cast:Cofounder & CTO}", 4},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Head of product}", 1}},
         {124, "10:35"},
         {0, "9:55"},
         12,
         {72, 77, 82},
         {},
         {1,  2,  3,  4,  69, 5,  6,  7,  8,  70, 9,  10, 71, 11, 12, 13, 14, 72, 15, 16, 17, 18,
          73, 19, 20, 21, 74, 22, 23, 24, 25, 75, 26, 27, 28, 29, 76, 30, 31, 32, 33, 77, 34, 35,
          36, 37, 78, 38, 39, 40, 79, 41, 42, 43, 44, 80, 45, 46, 47, 48, 81, 49, 50, 51, 82, 52,
          53, 54, 55, 83, 56, 57, 58, 59, 60, 84, 61, 62, 63, 85, 64, 65, 66, 86, 67, 68}},
        {"fund-vantor-partners",
         "fun/invc-",
         60,
         {{"person", 37}, {"agent", 22}, {"card", 1}},
         {{"{cast:Cofounder & CEO}", 23},
          {"Fundraising Operations Agent", 11},
          {"Email Agent", 10},
          {"{cast:Head of product}", 7},
          {"{cast:Head of growth}", 3},
          {"{cast:Finance & ops}", 2},
          {"Research Agent", 1},
          {"{cast:Cofounder & CTO}", 1},
          {"{cast:Legal & compliance}", 1}},
         {118, "13:20"},
         {5, "8:50"},
         4,
         {56, 60},
         {},
         {1,  2,  3,  4,  48, 5,  6,  7,  8,  9,  10, 49, 11, 12, 13, 50, 14, 15, 16, 17,
          18, 51, 19, 20, 21, 22, 52, 23, 24, 25, 26, 53, 27, 28, 29, 54, 30, 31, 32, 33,
          55, 34, 35, 36, 37, 56, 38, 39, 40, 57, 41, 42, 43, 58, 44, 45, 59, 46, 60, 47}},
        {"fund-research",
         "fun/res-",
         82,
         {{"person", 37},
          {"agent", 33},
          {"packet", 7},
          {"table", 3},
          {"event", 1},
          {"authorization", 1}},
         {{"Research Agent", 43},
          {"{cast:Cofounder & CEO}", 17},
          {"{cast:Finance & ops}", 8},
          {"{cast:Legal & compliance}", 5},
          {"{cast:Head of product}", 2},
          {"{cast:Data science}", 2},
          {"{cast:Cofounder & CTO}", 2},
          {"{cast:Head of growth}", 1}},
         {142, "11:15"},
         {3, "10:50"},
         27,
         {78}},
        {"fund-data-room",
         "fun/room-",
         72,
         {{"person", 40},
          {"agent", 26},
          {"table", 3},
          {"event", 1},
          {"authorization", 1},
          {"packet", 1}},
         {{"Fundraising Operations Agent", 29},
          {"{cast:Legal & compliance}", 15},
          {"{cast:Cofounder & CEO}", 11},
          {"{cast:Finance & ops}", 6},
          {"{cast:Data science}", 3},
          {"{cast:Cofounder & CTO}", 3},
          {"{cast:Head of product}", 2},
          {"Email Agent", 1}},
         {78, "9:10"},
         {1, "9:50"},
         10,
         {61, 70},
         {},
         {1,  2,  3,  4,  5,  6,  7,  63, 8,  9,  10, 64, 11, 12, 13, 14, 15, 16,
          17, 65, 18, 19, 20, 21, 22, 66, 23, 24, 25, 67, 26, 27, 28, 29, 30, 31,
          68, 32, 33, 34, 35, 69, 36, 37, 38, 39, 40, 41, 42, 70, 43, 44, 45, 46,
          47, 48, 49, 71, 50, 51, 52, 53, 54, 55, 56, 57, 72, 58, 59, 60, 61, 62}},
        {"fund-safe",
         "fun/safe-",
         77,
         {{"person", 46},
          {"agent", 25},
          {"packet", 2},
          {"event", 1},
          {"card", 1},
          {"table", 1},
          {"task", 1}},
         {{"Fundraising Operations Agent", 22},
          {"{cast:Legal & compliance}", 19},
          {"{cast:Cofounder & CEO}", 13},
          {"{cast:Finance & ops}", 13},
          {"Email Agent", 6},
          {"{cast:Cofounder & CTO}", 1}},
         {16, "9:00"},
         {0, "10:40"},
         4,
         {24, 38, 55, 63, 76},
         {},
         {1,  2,  60, 3,  4,  5,  6,  61, 7,  8,  62, 9,  10, 63, 11, 12, 13, 14, 64, 15,
          16, 65, 17, 18, 66, 19, 20, 21, 67, 22, 23, 24, 25, 68, 26, 27, 28, 29, 69, 30,
          31, 32, 33, 70, 34, 35, 36, 71, 37, 38, 72, 39, 40, 41, 42, 73, 43, 44, 45, 74,
          46, 47, 48, 75, 49, 50, 51, 52, 76, 53, 54, 55, 56, 77, 57, 58, 59}},
        {"sales-hq",
         "sal/hq-",
         200,
         {{"person", 138}, {"agent", 55}, {"event", 3}, {"packet", 3}, {"authorization", 1}},
         {{"{coordinator}", 48},
          {"{cast:Account executive}", 47},
          {"{cast:Finance & ops}", 28},
          {"{cast:Head of growth}", 16},
          {"{cast:Marketing ops}", 10},
          {"{cast:Partnerships}", 10},
          {"GTM", 10},
          {"{cast:Solutions engineer}", 8},
          {"{cast:Customer success}", 7},
          {"{cast:Legal & compliance}", 6},
          {"{cast:Cofounder & CEO}", 6}},
         {180, "8:02"},
         {0, "11:00"},
         36,
         {173, 174, 184, 190},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "006a", "007",  "008",  "009",  "010",
          "011",  "012",  "012a", "012b", "013",  "014",  "015",  "016",  "017",  "017a", "017b",
          "018",  "019",  "020",  "021",  "022",  "023",  "024",  "024a", "024b", "025",  "026",
          "027",  "028",  "028a", "028b", "029",  "030",  "031",  "032",  "032a", "032b", "033",
          "034",  "035",  "035a", "036",  "037",  "038",  "039",  "039a", "039b", "040",  "041",
          "042",  "043",  "044",  "044a", "044b", "045",  "046",  "047",  "048",  "048a", "048b",
          "049",  "050",  "051",  "052",  "053",  "054",  "055",  "055a", "055b", "055c", "056",
          "057",  "058",  "059",  "060",  "061",  "062",  "063",  "063a", "063b", "064",  "065",
          "066",  "067",  "068",  "069",  "070",  "071",  "071a", "071b", "072",  "073",  "074",
          "075",  "076",  "076a", "076b", "077",  "078",  "079",  "080",  "081",  "082",  "083",
          "084",  "085",  "086",  "086a", "087",  "088",  "089",  "090",  "091",  "091a", "091b",
          "092",  "093",  "094",  "095",  "096",  "097",  "097a", "097b", "098",  "099",  "100",
          "101",  "101a", "101b", "102",  "103",  "104",  "105",  "105a", "106",  "107",  "108",
          "109",  "109a", "109b", "110",  "111",  "112",  "112a", "112b", "113",  "114",  "115",
          "116",  "117",  "118",  "118a", "119",  "120",  "121",  "122",  "123",  "123a", "123b",
          "124",  "125",  "126",  "127",  "128",  "129",  "130",  "131",  "132",  "133",  "134",
          "135",  "136",  "137",  "138",  "138a", "138b", "139",  "140",  "141",  "142",  "143",
          "143a", "144",  "145",  "146",  "147",  "147a", "148",  "149",  "150",  "151",  "152",
          "153",  "154"}},
        {"sales-pipeline",
         "sal/pipe-",
         173,
         {{"person", 100},
          {"agent", 50},
          {"table", 14},
          {"packet", 3},
          {"event", 2},
          {"card", 2},
          {"authorization", 1},
          {"task", 1}},
         {{"Pipeline Agent", 63},
          {"{cast:Account executive}", 39},
          {"{cast:Finance & ops}", 25},
          {"{cast:Head of growth}", 15},
          {"{cast:Solutions engineer}", 10},
          {"{cast:Marketing ops}", 6},
          {"{cast:Partnerships}", 5},
          {"GTM", 4}},
         {178, "9:10"},
         {0, "10:15"},
         40,
         {159, 163, 166},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007",  "008",  "009",  "010",  "010a",
          "010b", "011",  "012",  "012a", "012b", "013",  "014",  "015",  "016",  "016a", "016b",
          "017",  "018",  "019",  "020",  "020a", "020b", "021",  "022",  "023",  "023a", "023b",
          "024",  "025",  "026",  "027",  "028",  "029",  "030",  "031",  "031a", "031b", "032",
          "033",  "034",  "035",  "035a", "035b", "036",  "037",  "038",  "039",  "040",  "041",
          "042",  "042a", "042b", "043",  "044",  "045",  "046",  "047",  "048",  "049",  "049a",
          "049b", "050",  "051",  "052",  "053",  "054",  "054a", "054b", "055",  "056",  "057",
          "058",  "059",  "060",  "061",  "062",  "063",  "063a", "063b", "064",  "065",  "066",
          "067",  "068",  "069",  "070",  "071",  "072",  "073",  "074",  "075",  "076",  "077",
          "078",  "079",  "080",  "080a", "080b", "080c", "081",  "082",  "083",  "084",  "085",
          "086",  "087",  "088",  "088a", "088b", "089",  "090",  "091",  "092",  "093",  "094",
          "095",  "096",  "097",  "097a", "097b", "098",  "099",  "100",  "101",  "102",  "102a",
          "102b", "103",  "104",  "105",  "106",  "107",  "108",  "109",  "109a", "109b", "110",
          "111",  "112",  "113",  "114",  "115",  "116",  "116a", "116b", "117",  "118",  "119",
          "120",  "120a", "120b", "121",  "122",  "123",  "124",  "125",  "126",  "127",  "128",
          "129",  "130",  "131",  "132",  "133",  "134",  "135",  "136"}},
        {"sales-deal-desk",
         "sal/desk-",
         142,
         {{"person", 91},
          {"agent", 42},
          {"packet", 3},
          {"event", 2},
          {"authorization", 2},
          {"table", 1},
          {"card", 1}},
         {{"Deal Desk Agent", 46},
          {"{cast:Finance & ops}", 34},
          {"{cast:Account executive}", 26},
          {"{cast:Legal & compliance}", 16},
          {"{cast:Cofounder & CEO}", 8},
          {"{cast:Solutions engineer}", 6},
          {"{cast:Customer success}", 1}},
         {170, "8:30"},
         {0, "9:45"},
         31,
         {132, 142},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007",  "008",  "009", "010",  "010a",
          "010b", "011",  "012",  "013",  "013a", "013b", "014",  "015",  "016", "017",  "018",
          "019",  "019a", "019b", "020",  "021",  "022",  "022a", "022b", "023", "024",  "025",
          "026",  "027",  "028",  "029",  "030",  "030a", "030b", "031",  "032", "033",  "033a",
          "033b", "034",  "035",  "036",  "037",  "038",  "038a", "038b", "039", "040",  "041",
          "041a", "041b", "042",  "043",  "044",  "045",  "046",  "047",  "048", "049",  "050",
          "051",  "051a", "051b", "052",  "053",  "054",  "055",  "056",  "057", "057a", "057b",
          "058",  "059",  "060",  "061",  "062",  "062a", "062b", "063",  "064", "065",  "066",
          "066a", "066b", "067",  "068",  "069",  "070",  "070a", "070b", "071", "072",  "073",
          "074",  "075",  "076",  "077",  "078",  "079",  "080",  "081",  "082", "082a", "083",
          "084",  "085",  "086",  "087",  "087a", "087b", "088",  "089",  "090", "091",  "092",
          "093",  "094",  "095",  "095a", "096",  "097",  "098",  "099",  "100", "101",  "102",
          "103",  "104",  "104a", "105",  "106",  "106a", "107",  "108",  "109", "110"}},
        {"sales-handoffs",
         "sal/hand-",
         103,
         {{"person", 68},
          {"agent", 26},
          {"event", 2},
          {"packet", 2},
          {"task", 2},
          {"authorization", 1},
          {"card", 1},
          {"table", 1}},
         {{"Handoff Agent", 29},
          {"{cast:Customer success}", 27},
          {"{cast:Account executive}", 15},
          {"{cast:Support lead}", 13},
          {"{cast:Solutions engineer}", 8},
          {"{cast:Finance & ops}", 3},
          {"{cast:Legal & compliance}", 2}},
         {137, "9:20"},
         {0, "10:45"},
         19,
         {75, 88, 91, 103},
         {},
         {},
         {"001",  "002",  "003",  "004",  "005",  "006",  "007",  "008",  "009",  "009a", "009b",
          "010",  "011",  "012",  "012a", "012b", "012c", "013",  "014",  "015",  "016",  "017",
          "017a", "017b", "018",  "019",  "020",  "021",  "021a", "021b", "022",  "023",  "024",
          "025",  "026",  "026a", "026b", "027",  "028",  "029",  "030",  "030a", "031",  "032",
          "033",  "034",  "035",  "036",  "037",  "037a", "038",  "039",  "040",  "041",  "042",
          "043",  "044",  "044a", "044b", "045",  "046",  "047",  "048",  "049",  "050",  "051",
          "052",  "052a", "052b", "053",  "054",  "055",  "056",  "057",  "058",  "058a", "058b",
          "059",  "060",  "061",  "062",  "062a", "063",  "064",  "065",  "066",  "067",  "068",
          "069",  "070",  "071",  "072",  "073",  "073a", "074",  "075",  "076",  "077",  "078",
          "079",  "080",  "081",  "082"}},
        {"eng-hq",
         "eng/hq-",
         186,
         {{"person", 139},
          {"agent", 39},
          {"event", 2},
          {"table", 2},
          {"task", 2},
          {"authorization", 1},
          {"packet", 1}},
         {{"{coordinator}", 28},
          {"{cast:Cofounder & CTO}", 22},
          {"{cast:Founding engineer}", 22},
          {"{cast:Infrastructure}", 21},
          {"{cast:Quality engineering}", 16},
          {"{cast:Full-stack engineer}", 15},
          {"Web", 14},
          {"{cast:Data science}", 13},
          {"{cast:Product manager}", 11},
          {"{cast:ML engineer}", 8},
          {"{cast:Mobile engineer}", 7},
          {"{cast:Legal & compliance}", 4}},
         {180, "8:40"},
         {0, "8:40"},
         23,
         {154, 158, 163, 171, 177, 184}},
        {"eng-incidents",
         "eng/inc-",
         212,
         {{"person", 130},
          {"agent", 74},
          {"event", 2},
          {"table", 2},
          {"packet", 2},
          {"authorization", 1},
          {"card", 1}},
         {{"Incident Agent", 78},
          {"{cast:Infrastructure}", 35},
          {"{cast:Full-stack engineer}", 25},
          {"{cast:Founding engineer}", 23},
          {"{cast:Quality engineering}", 19},
          {"{cast:Data science}", 7},
          {"{cast:Mobile engineer}", 6},
          {"{cast:Cofounder & CTO}", 6},
          {"{cast:Legal & compliance}", 5},
          {"{cast:Product manager}", 2},
          {"{cast:ML engineer}", 2}},
         {178, "8:30"},
         {0, "8:45"},
         33,
         {186, 191, 203}},
        {"eng-review",
         "eng/rev-",
         175,
         {{"person", 104},
          {"agent", 66},
          {"event", 2},
          {"authorization", 1},
          {"task", 1},
          {"table", 1}},
         {{"Review Agent", 67},
          {"{cast:Founding engineer}", 23},
          {"{cast:Full-stack engineer}", 23},
          {"{cast:Quality engineering}", 20},
          {"{cast:Infrastructure}", 11},
          {"{cast:ML engineer}", 9},
          {"{cast:Mobile engineer}", 7},
          {"{cast:Data science}", 5},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Product manager}", 3}},
         {175, "9:00"},
         {0, "10:15"},
         27,
         {146, 156, 168}},
        {"eng-gates",
         "eng/gate-",
         140,
         {{"agent", 69},
          {"person", 63},
          {"packet", 3},
          {"event", 2},
          {"authorization", 1},
          {"task", 1},
          {"table", 1}},
         {{"Release Gate Agent", 73},
          {"{cast:Quality engineering}", 27},
          {"{cast:Cofounder & CTO}", 7},
          {"{cast:Infrastructure}", 7},
          {"{cast:Founding engineer}", 6},
          {"{cast:Full-stack engineer}", 6},
          {"{cast:Legal & compliance}", 3},
          {"{cast:Data science}", 3},
          {"{cast:Mobile engineer}", 2},
          {"{cast:ML engineer}", 2}},
         {170, "8:15"},
         {0, "9:05"},
         30,
         {106, 115, 125, 137}},
        {"hire-hq",
         "hir/hq-",
         245,
         {{"person", 142},
          {"agent", 77},
          {"table", 8},
          {"task", 7},
          {"event", 6},
          {"card", 3},
          {"authorization", 1},
          {"packet", 1}},
         {{"Recruiting Agent", 53},
          {"{cast:Recruiting}", 40},
          {"{cast:Cofounder & CTO}", 23},
          {"Recruiting Audit Agent", 23},
          {"{cast:Cofounder & CEO}", 21},
          {"{cast:Finance & ops}", 18},
          {"{cast:People operations}", 14},
          {"{cast:Operations manager}", 10},
          {"{coordinator}", 10},
          {"{cast:Founding engineer}", 8},
          {"{cast:Legal & compliance}", 6},
          {"{cast:User research}", 2}},
         {180, "9:00"},
         {0, "10:30"},
         36,
         {206, 210, 221, 232, 241}},
        {"hire-intake",
         "hir/in-",
         141,
         {{"agent", 70},
          {"person", 64},
          {"event", 3},
          {"packet", 2},
          {"authorization", 1},
          {"card", 1}},
         {{"Recruiting Intake Agent", 62},
          {"{cast:Recruiting}", 40},
          {"{cast:People operations}", 10},
          {"Recruiting Agent", 10},
          {"{cast:Cofounder & CTO}", 5},
          {"{cast:Operations manager}", 4},
          {"{cast:Finance & ops}", 3},
          {"{cast:Founding engineer}", 2}},
         {178, "10:00"},
         {0, "9:05"},
         25,
         {123, 128, 141}},
        {"hire-review",
         "hir/rev-",
         162,
         {{"person", 96}, {"agent", 56}, {"packet", 7}, {"event", 2}, {"authorization", 1}},
         {{"Candidate Brief Agent", 56},
          {"{cast:Founding engineer}", 27},
          {"{cast:Cofounder & CTO}", 23},
          {"{cast:Quality engineering}", 18},
          {"{cast:Operations manager}", 11},
          {"{cast:User research}", 9},
          {"Recruiting Agent", 7},
          {"{cast:Recruiting}", 5},
          {"{cast:People operations}", 3}},
         {174, "9:00"},
         {0, "10:10"},
         21,
         {138, 153, 162}},
        {"hire-coordination",
         "hir/co-",
         143,
         {{"agent", 80}, {"person", 59}, {"event", 2}, {"authorization", 1}, {"card", 1}},
         {{"Interview Scheduling Agent", 80},
          {"{cast:Recruiting}", 22},
          {"{cast:People operations}", 8},
          {"{cast:Founding engineer}", 7},
          {"{cast:Operations manager}", 7},
          {"{cast:Quality engineering}", 5},
          {"{cast:Cofounder & CTO}", 4},
          {"{cast:Legal & compliance}", 4},
          {"{cast:User research}", 1},
          {"{cast:Cofounder & CEO}", 1}},
         {173, "9:00"},
         {0, "10:15"},
         20,
         {113, 115, 127, 142}},
    };
    return table;
}

// The tree of each template as its description gives it: node ids in pre-order with their
// stated row counts.
const std::map<std::string, std::vector<std::pair<std::string, int>>>& trees() {
    // Parents stand before their children, in the order in which collect() visits the nodes,
    // because the comparison goes by index. Nodes without rows, such as "shop-business-ops", are
    // listed with 0 so that the entries after them stay aligned. Row counts also stand in
    // expectations(), so a changed scene is edited in both tables. A template without an entry
    // here skips this comparison.
    static const std::map<std::string, std::vector<std::pair<std::string, int>>> table{
        {"marketing-agency",
         {{"agency-all-hands", 141},
          {"agency-new-business", 161},
          {"agency-command-center", 185},
          {"agency-influencer", 122},
          {"agency-seo", 130},
          {"agency-performance", 133},
          {"agency-paid-ads", 127}}},
        {"ai-startup",
         {{"startup-all-hands", 224},
          {"startup-product", 135},
          {"startup-engineering", 189},
          {"startup-marketing", 112},
          {"startup-launch", 113}}},
        {"marketing",
         {{"mkt-hq", 259},
          {"mkt-lifecycle", 206},
          {"mkt-content", 212},
          {"mkt-paid", 208},
          {"mkt-analytics", 161}}},
        {"e-commerce",
         {{"shop-all-hands", 145},
          {"shop-business-ops", 0},
          {"shop-marketing", 0},
          {"shop-merch", 0},
          {"shop-cx", 94},
          {"shop-supply", 0},
          {"shop-demand", 82},
          {"shop-inventory", 82},
          {"shop-purchasing", 0},
          {"shop-po-1048", 95},
          {"shop-po-1051", 58},
          {"shop-po-1052", 64},
          {"shop-warehouse", 95},
          {"shop-shipping", 82},
          {"shop-finance", 84}}},
        {"dentistry",
         {{"dn-hq", 58}, {"dn-schedule", 34}, {"dn-treatment", 43}, {"dn-billing", 36}}},
        {"hospitals", {{"hs-hq", 94}, {"hs-flow", 54}, {"hs-quality", 51}, {"hs-revenue", 45}}},
        {"life-sciences", {{"ls-hq", 74}, {"ls-lab", 42}, {"ls-study", 43}, {"ls-data", 38}}},
        {"pharma", {{"ph-hq", 72}, {"ph-regulatory", 44}, {"ph-safety", 37}, {"ph-field", 34}}},
        {"franchises", {{"fr-hq", 61}, {"fr-stores", 54}, {"fr-supply", 49}, {"fr-standards", 46}}},
        {"product",
         {{"prod-features", 240},
          {"prod-universal-search", 183},
          {"prod-definition", 118},
          {"prod-eng-qa", 138},
          {"prod-mobile", 123},
          {"prod-digests", 74}}},
        {"real-estate", {{"re-hq", 65}, {"re-listings", 52}, {"re-deals", 50}, {"re-clients", 53}}},
        {"fundraising",
         {{"fund-root", 144},
          {"fund-email", 48},
          {"fund-quillon-capital", 85},
          {"fund-ostrel-growth", 86},
          {"fund-vantor-partners", 60},
          {"fund-research", 82},
          {"fund-data-room", 72},
          {"fund-safe", 77}}},
        {"engineering",
         {{"eng-hq", 186}, {"eng-incidents", 212}, {"eng-review", 175}, {"eng-gates", 140}}},
        {"hiring",
         {{"hire-hq", 245},
          {"hire-intake", 141},
          {"hire-review", 162},
          {"hire-coordination", 143}}},
        {"sales",
         {{"sales-hq", 200},
          {"sales-pipeline", 173},
          {"sales-deal-desk", 142},
          {"sales-handoffs", 103}}},
    };
    return table;
}

// The directory comes from a macro and not from a search or an environment variable. The scripts
// and the symbol table are both read below it, and templateSources() starts from the same macro.
fs::path resources() {
    return fs::path(VELNOR_RESOURCES_DIR);
}

// A file that cannot be opened gives the parser no input, and parse() then throws, as it does for
// damaged text, so the running test fails. A file that is allowed to be absent has to be tested
// with fs::exists() first, as the extra sources are.
json readJson(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// Appends a node and then its descendants, depth first, which is the order trees() lists them in.
// The pointers refer into the JSON value passed in, so that value has to outlive the list and stay
// unchanged. The list is not cleared first, which lets callers gather several top-level channels
// into one.
void collect(const json& node, std::vector<const json*>& out) {
    out.push_back(&node);
    // The key is tested first because operator[] on a const JSON object requires it to exist. A
    // node without children ends the descent.
    if (node.contains("children"))
        for (const auto& child : node["children"])
            collect(child, out);
}

// Clock times have to be compared as numbers, since as text "10:00" sorts before "9:30". The
// optional result is dereferenced directly, so the text must be one that scriptMinutes() accepts.
int minutes(const std::string& clock) {
    return *TemplateScriptLoader::scriptMinutes(clock);
}

// Digits of a gist ("$38,000", "78 %", "2023") and its quoted words, which the message written
// from it must keep.
std::vector<std::string> keptTokens(const std::string& gist) {
    std::vector<std::string> tokens;
    // Matches runs of digits joined by single points or commas, so "$38,000" gives "38,000", and
    // "2.5." gives "2.5" without the full stop that ends the sentence. Signs and units stay out,
    // which lets a message write "78%" where the gist has "78 %".
    static const std::regex number(R"(\d+(?:[.,]\d+)*)");
    // The default-built iterator marks the end of the search. Each hit is copied out as a string,
    // so the tokens no longer depend on the gist once they are stored.
    for (std::sregex_iterator it(gist.begin(), gist.end(), number), end; it != end; ++it)
        tokens.push_back(it->str());
    // Takes the text between two straight double quotes, at least one character long. Words in
    // curly quotes are not matched and so are not required of the message.
    static const std::regex quoted("\"([^\"]+)\"");
    // Group 1 is the text without its quotes, so the message may put another kind of quote around
    // it, or none. For a gist with "Plan 9" in quotes the tokens are 9 from the first loop and
    // Plan 9 from this one; looking for the 9 twice does no harm.
    for (std::sregex_iterator it(gist.begin(), gist.end(), quoted), end; it != end; ++it)
        tokens.push_back((*it)[1].str());
    return tokens;
}

// Reduces a text to its letters and digits in lower case, so that texts differing only in case,
// spacing or punctuation come out equal: "It's 9:05!" becomes "its905". The gist check uses this
// to tell a rewritten message from a copied one.
std::string letters(const std::string& text) {
    std::string out;
    // The unsigned type matters: isalnum() and tolower() are undefined for negative values other
    // than EOF, and plain char can give those for the bytes of non-ASCII text.
    for (unsigned char c : text)
        if (std::isalnum(c))
            out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

// One script on disk. The id is the file name without ".json". It has to equal the id of a
// catalogue entry, because the tests look the entry up by it, and the template's directory among
// the sources has the same name.
struct TemplateFile {
    std::string id;
    fs::path path;
};

// Serves the three tests that walk over the files. The directory is read afresh on each call, and
// whether an empty list is acceptable is left to the caller.
std::vector<TemplateFile> templateFiles() {
    std::vector<TemplateFile> files;
    // Only this directory is read, not any below it, and the iterator throws when the directory
    // does not exist. Files with another extension are passed over.
    for (const auto& entry : fs::directory_iterator(resources() / "templates"))
        if (entry.path().extension() == ".json")
            files.push_back({entry.path().stem().string(), entry.path()});
    // A directory iterator gives its entries in no specified order. Sorting by id makes the tests
    // visit the files, and report failures, in the same order on every machine.
    std::ranges::sort(files, {}, &TemplateFile::id);
    return files;
}

// The writer's sources of each template (scripts/template_sources) hold, as the descriptions
// state them, its channel tree and every row's speaker, worked-for label, role and reactions, and
// the exact rows (events with the agents they seed, packets with their lines, tables, cards,
// tasks, authorizations). Each file must say exactly that.
fs::path templateSources() {
    // Goes up from the resources directory and down into scripts. parent_path() of a path that
    // ends in a separator only drops the separator, so the macro has to end in the directory's own
    // name for this to arrive beside it.
    return fs::path(VELNOR_RESOURCES_DIR).parent_path() / "scripts" / "template_sources";
}

// "{f:ROLE}" and "{n:KEY}" of the sources are the file's "{first:ROLE}" and "{name:KEY}".
json expanded(const json& value) {
    // Strings are rewritten at any depth, since the function calls itself for the members of lists
    // and objects. The result is a new value, and the source stays as it was read.
    if (value.is_string()) {
        // Compiled once, because the function runs for every nested value. Each pattern takes
        // everything up to the next closing brace, so a role with spaces and signs, such as
        // "Finance & ops", is carried over whole.
        static const std::regex first(R"(\{f:([^}]+)\})"), name(R"(\{n:([^}]+)\})");
        // The two replacements can run one after the other because neither writes text that the
        // other matches: "{f:Design lead}" becomes "{first:Design lead}", which the pattern for
        // "{n:" does not touch.
        auto text = std::regex_replace(value.get<std::string>(), first, "{first:$1}");
        return std::regex_replace(text, name, "{name:$1}");
    }
    if (value.is_array()) {
        // Starts as an empty list and not as null, so that a source field holding [] still equals
        // [] in the file.
        json out = json::array();
        for (const auto& element : value)
            out.push_back(expanded(element));
        return out;
    }
    if (value.is_object()) {
        // Starts as an empty object, again so that an empty value does not turn into null. Only
        // the values are expanded; the field names pass through unchanged.
        json out = json::object();
        for (const auto& [key, element] : value.items())
            out[key] = expanded(element);
        return out;
    }
    // Numbers, booleans and null hold no placeholders and are compared as they stand.
    return value;
}

// A speaker label of the sources as the file names the speaker: an agent label, the scene's own
// agent, a quoted agent name, or else a member of the cast.
std::pair<std::string, std::string> speakerOf(const std::string& label, const json& node) {
    // These labels are tried before the other rules, so they win over a cast role of the same
    // name. "GTM" has to be listed although it maps to itself: without the entry it would fall
    // through to the last line and become "{cast:GTM}".
    static const std::map<std::string, std::string> agentLabels{
        {"Coordinator", "{coordinator}"},
        {"GTM", "GTM"},
        {"SEO agent", "SEO & Content Agent"},
        {"Design agent", "Design"},
        {"Performance agent", "Performance Marketing Agent"},
        {"Influencer agent", "Influencer Partnerships Agent"},
        {"Web agent", "Web"},
    };
    if (const auto it = agentLabels.find(label); it != agentLabels.end())
        return {"agent", it->second};
    // Stands for whichever agent the channel's node names, so the same label means different
    // agents in different scenes. On a node without an "agent" field the label falls through and
    // is read as a cast role.
    if ((label == "Agent" || label == "agent") && node.contains("agent"))
        return {"agent", node["agent"]};
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one. The label loses its first and last character, and what lies between is taken as
    // the agent's name without any lookup.
    if (label.size() >= 2 && label.front() == '"' && label.back() == '"')
        return {"agent", label.substr(1, label.size() - 2)};
    // Every label not recognised above ends here. A mistyped agent label therefore comes out as a
    // person and shows as a mismatch in both builder and speaker. "Design lead" gives "person" and
    // "{cast:Design lead}".
    return {"person", "{cast:" + label + "}"};
}

// Compares one node and then its children, pairing them by place, so a reordered channel fails as
// well as a missing one. It looks only at structure and naming; the rows are left to
// expectRowsAsSources(), which the caller runs on the same pair of nodes afterwards.
void expectTreeAsSources(const json& fileNode, const json& sourceNode) {
    // Traces pile up through the recursion, so a failure deep in the tree also prints the ids of
    // the nodes above it.
    SCOPED_TRACE(sourceNode["id"].get<std::string>());
    EXPECT_EQ(fileNode["id"], sourceNode["id"]);
    EXPECT_EQ(fileNode["name"], sourceNode["name"]);
    EXPECT_EQ(fileNode["kind"], sourceNode["kind"]);
    // The null default on both sides makes an absent title equal to an absent title, while a title
    // that only one side has still fails.
    EXPECT_EQ(fileNode.value("chatTitle", json()), sourceNode.value("chatTitle", json()));
    // A leaf may leave "children" out. It then counts as having an empty list, the same as one
    // written out empty.
    const auto children = sourceNode.value("children", json::array());
    const auto fileChildren = fileNode.value("children", json::array());
    // Keeps the loop from indexing past the shorter list. Inside a helper the assertion leaves
    // only this call, so the comparison of other nodes goes on.
    ASSERT_EQ(fileChildren.size(), children.size());
    for (std::size_t i = 0; i < children.size(); ++i)
        expectTreeAsSources(fileChildren[i], children[i]);
}

// Walks the source tree and checks the rows of each node that names a scene. Source and file rows
// are paired by place. A row can draw on two source files: the skeleton gives its id, day, time
// and usually its speaker, and the optional extra file gives fixed fields, roles, reactions and
// overrides.
void expectRowsAsSources(const fs::path& sources, const json& fileNode, const json& sourceNode) {
    // Relies on the file having the same children in the same order, which is why
    // expectTreeAsSources() is called on the nodes first.
    if (sourceNode.contains("children"))
        for (std::size_t i = 0; i < sourceNode["children"].size(); ++i)
            expectRowsAsSources(sources, fileNode["children"][i], sourceNode["children"][i]);
    // Comes after the children have been visited, because a node without a scene of its own can
    // still have scenes below it.
    if (!sourceNode.contains("scene"))
        return;
    const std::string scene = sourceNode["scene"];
    SCOPED_TRACE(scene);
    // An array with one entry per row, in the order in which the rows stand. The file is named
    // after the scene given in the tree, not after the channel id.
    const auto skeleton = readJson(sources / (scene + ".skeleton.json"));
    const auto extraPath = sources / (scene + ".extra.json");
    // A scene needs no extra file. An empty object then stands in for it, so each part below is
    // empty and only the skeleton has a say.
    const auto extra = fs::exists(extraPath) ? readJson(extraPath) : json::object();
    // Each part is an object keyed by row. A missing part reads as an empty object, so contains()
    // and value() can be used on it without a further test.
    const auto part = [&](const char* name) { return extra.value(name, json::object()); };
    // The parts work in two ways. An entry in "fixed" replaces the comparison of builder, speaker
    // and role for its row, while the other four each supply or override a single field. One row
    // can appear in several of them, for instance in "fixed" and in "reactions".
    const auto fixed = part("fixed"), worked = part("worked"), roles = part("roles"),
               reactions = part("reactions"), speakers = part("speakers");
    const auto& rows = fileNode["rows"];
    // From here on both lists are read with the same index, so their lengths have to agree first.
    ASSERT_EQ(rows.size(), skeleton.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const auto& source = skeleton[i];
        char number[16];
        // Gives the number the padded form used as a key in the extra file: 7 becomes "007" and
        // 112 stays "112". The buffer has room for any int with its sign and terminator.
        std::snprintf(number, sizeof number, "%03d", source["n"].get<int>());
        // A skeleton row may carry a key of its own, which wins over the number. The number is
        // formed in either case, so "n" has to be present on every skeleton row.
        const std::string key = source.value("key", std::string(number));
        SCOPED_TRACE(source["id"].get<std::string>());
        // Id, day and time are compared for every row before the two ways of checking part, so an
        // entry in the extra file cannot take the skeleton's place for them.
        EXPECT_EQ(row["id"], source["id"]);
        EXPECT_EQ(row["day"], source["day"]);
        EXPECT_EQ(row["at"], source["at"]);
        if (fixed.contains(key)) {
            // Goes by the fields that the source lists; a field that only the file has is not
            // looked at here. A listed field that the file lacks reads as null and fails, unless
            // the source gives null itself.
            for (const auto& [field, value] : fixed[key].items())
                EXPECT_EQ(row.value(field, json()), expanded(value)) << field;
        } else {
            // The extra file's speaker goes before the skeleton's. When neither has one, "?" turns
            // into "{cast:?}", which then shows in the failure message. speakerOf() can only
            // answer "agent" or "person", so rows of other builders, such as tables and cards,
            // have to be described under "fixed".
            const auto [builder, speaker] = speakerOf(
                speakers.value(key, source.value("speaker", std::string("?"))), sourceNode);
            EXPECT_EQ(row["builder"], builder);
            EXPECT_EQ(row.value("speaker", json()), speaker);
            // A row without a role on either side compares null with null and passes. A role that
            // only one side has fails.
            EXPECT_EQ(row.value("role", json()), roles.value(key, json()));
        }
        // A fixed row may carry its own label and reactions, compared above.
        const auto ownField = [&](const char* field) {
            // The row is tested before the field, since operator[] on the const object needs the
            // key to exist.
            return fixed.contains(key) && fixed[key].contains(field);
        };
        // Runs for fixed rows too when they leave the label out, so a label in the file that no
        // source gives is still noticed. The extra file's label goes before the skeleton's, and
        // null stands for no label.
        if (!ownField("worked")) {
            EXPECT_EQ(row.value("worked", json()),
                      worked.value(key, source.value("worked", json())));
        }
        // These reactions were already compared with the other fixed fields, and nothing further
        // down in the loop concerns the row.
        if (ownField("reactions"))
            continue;
        // Stays null when the row has no reactions, which is also what a missing field in the file
        // reads as. The first push_back() turns it into a list.
        json expectedReactions;
        if (reactions.contains(key)) {
            // A source reaction is a pair: first the emoji, then the list of roles that gave it.
            for (const auto& reaction : reactions[key]) {
                // The file keeps the names in one string: Finance & ops and Legal & compliance
                // give "{first:Finance & ops}, {first:Legal & compliance}". The separator goes in
                // front of every name but the first, so none is left at the end.
                std::string names;
                for (const auto& who : reaction[1])
                    names +=
                        (names.empty() ? "" : ", ") + ("{first:" + who.get<std::string>() + "}");
                // Appends an object with the two fields that the file uses. The order of the
                // sources is kept, and comparing the lists demands the same order of the file.
                expectedReactions.push_back({{"emoji", reaction[0]}, {"names", names}});
            }
        }
        EXPECT_EQ(row.value("reactions", json()), expectedReactions);
    }
}

// Takes each script through its checks in turn: it has to load, match the tree table, match the
// writer's sources, keep the rules for rows, resolve its people and meet the counts of its scenes.
// A failed EXPECT lets the run go on and gather more. A failed ASSERT in this body ends the whole
// test, so the files after it in id order are not reached.
TEST(TemplateCatalogValidatorTest, EveryTemplateFileHoldsWhatItsScenesState) {
    // Run in place, so the stream is closed before the text is used. The stream-buffer iterators
    // take every byte as it stands, including tabs and line ends, which formatted reading would
    // skip.
    const auto symbolText = [] {
        std::ifstream in(resources() / "symbols" / "symbol_table.tsv");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const auto symbols = SymbolTable::parse(symbolText);
    // The result is dereferenced inside the loop, so a table that does not parse has to end the
    // test here.
    ASSERT_TRUE(symbols);

    const auto files = templateFiles();
    // Without any file the loop below would not run and the test would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    // The entries supply the ids to match and the connector glyphs. The channels under test come
    // from loading each script separately below.
    const auto entries = OnboardingTemplateCatalog::entries();
    for (const auto& file : files) {
        SCOPED_TRACE(file.id);
        // Searches by the id member through a projection. The file's name is the key, so a script
        // saved under a name the catalogue does not know is reported here.
        const auto entry = std::ranges::find(entries, file.id, &OnboardingTemplate::id);
        // Has to assert and not merely expect, since the entry is copied and its glyphs are read
        // further down.
        ASSERT_NE(entry, entries.end()) << "a script for no template of the catalogue";

        // What the loader refuses never reaches a workspace; every file must load.
        std::vector<OnboardingChannel> channels;
        // The assignment stands inside the macro, so a refusal becomes a failure that carries the
        // file's trace and not an exception out of the test. The list is declared outside because
        // the macro's statement has a scope of its own.
        ASSERT_NO_THROW(channels = TemplateScriptLoader::load(file.path, file.id));
        // The copy takes the freshly loaded channels and leaves the entry as the catalogue gave
        // it. isAdoptable() is then asked about the entry together with exactly these channels.
        OnboardingTemplate loaded = *entry;
        loaded.channels = channels;
        ASSERT_TRUE(OnboardingTemplateCatalog::isAdoptable(loaded));

        // Read a second time as plain JSON, because the checks on the gist, the builder and the
        // unresolved speakers concern what the file says and not what the loader makes of it.
        const json raw = readJson(file.path);
        // Holds pointers into raw, so the two have to stay in scope together. The reads below use
        // operator[] on const values, which needs the key to exist: every node has to carry
        // "rows", if only as an empty list.
        std::vector<const json*> nodes;
        for (const auto& top : raw["channels"])
            collect(top, nodes);

        // The tree as described.
        if (const auto tree = trees().find(file.id); tree != trees().end()) {
            // The loop reads both lists with one index. One missing node would also shift all the
            // later ones and make each of them look wrong.
            ASSERT_EQ(nodes.size(), tree->second.size());
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const auto& [id, count] = tree->second[i];
                EXPECT_EQ((*nodes[i])["id"], id);
                const auto rows = (*nodes[i])["rows"].size();
                EXPECT_EQ(rows, static_cast<std::size_t>(count)) << id;
            }
        }

        // The tree and every row as the sources give them.
        const auto sources = templateSources() / file.id;
        // A list of top-level nodes, parallel to the "channels" of the file. Unlike an entry in
        // the tree table it is required for every template, since readJson() throws when the file
        // is missing.
        const auto sourceTree = readJson(sources / "tree.json");
        ASSERT_EQ(raw["channels"].size(), sourceTree.size());
        for (std::size_t i = 0; i < sourceTree.size(); ++i) {
            // Structure is compared before rows, because the row comparison follows the children
            // by index.
            expectTreeAsSources(raw["channels"][i], sourceTree[i]);
            expectRowsAsSources(sources, raw["channels"][i], sourceTree[i]);
        }

        // A script in story order may go back in time within a day; its days never rise.
        const bool storyOrder = raw.value("rowOrder", std::string("clock")) == "story";
        // Works both ways: this one template has to declare story order, and no other may. A
        // further template in story order has to be added here.
        EXPECT_EQ(storyOrder, file.id == "e-commerce");
        // Declared outside the channel loop, so an id has to be unique within the whole file and
        // not just within its channel.
        std::set<std::string> rowIDs;
        for (const auto* node : nodes) {
            const std::string channelID = (*node)["id"];
            SCOPED_TRACE(channelID);
            const auto& rows = (*node)["rows"];
            // Starts empty for each channel. The first row is therefore compared with nothing, and
            // no order carries over from the channel before.
            std::optional<int> lastDay;
            int lastMinutes = -1;
            for (const auto& row : rows) {
                const std::string id = row["id"];
                SCOPED_TRACE(id);
                // insert() tells whether the id was new, so a repeated id fails at its second use,
                // and the trace names that row.
                EXPECT_TRUE(rowIDs.insert(id).second) << "row id used twice";
                const int day = row["day"];
                const int at = minutes(row["at"]);
                if (lastDay) {
                    // Offsets of 180, 179, 179 and 0 pass, while 179 followed by 180 fails. Equal
                    // offsets are allowed because a day can hold several rows. Story order does
                    // not lift this rule.
                    EXPECT_LE(day, *lastDay) << "day offsets never rise";
                    // Times are compared only between rows of the same day, since an evening row
                    // may well be followed by a morning row once the day changes. Files in story
                    // order and the listed rows are let off.
                    if (day == *lastDay && !storyOrder && !kTimeOrderExceptions.contains(id)) {
                        // Strictly later, so two neighbouring rows may not share the same minute
                        // of a day.
                        EXPECT_GT(at, lastMinutes) << "times rise within a day";
                    }
                }
                // Only the listed rows say that they run back, and they do.
                const bool runsBack = kTimeOrderExceptions.contains(id);
                // The flag in the file and the list at the top have to agree both ways: a listed
                // row must set it, and an unlisted row may not.
                EXPECT_EQ(row.value("timeRunsBack", false), runsBack);
                if (runsBack) {
                    // The exception covers the time and not the day. It has to follow another row
                    // of its channel on the same day, because *lastDay is read here and is empty
                    // for a channel's first row.
                    EXPECT_EQ(day, *lastDay);
                    EXPECT_LT(at, lastMinutes);
                }
                lastDay = day;
                // A row that runs back does not lower the mark. After 12:53 and the listed 12:40,
                // the next row of that day still has to be later than 12:53; taking 12:40 as the
                // new mark would let 12:45 pass.
                if (!runsBack)
                    lastMinutes = at;

                const std::string builder = row["builder"];
                if (row.contains("worked")) {
                    // Accepts "Worked for 1 minute", "Worked for 12 minutes" and "Worked for 45
                    // seconds". The plural starts at 2 and takes no leading zero, so "1 minutes"
                    // and "02 minutes" fail. The pattern is static because compiling it is slow
                    // and it is the same for every row.
                    static const std::regex label(
                        "Worked for (1 minute|([2-9]|[1-9]\\d+) minutes|\\d+ seconds)");
                    // Rows of a person, an event, a task, a card or an authorization may not carry
                    // the label.
                    EXPECT_TRUE(builder == "agent" || builder == "packet" || builder == "table");
                    // regex_match() wants the whole text to fit, so words before or after the
                    // label fail too.
                    EXPECT_TRUE(std::regex_match(row["worked"].get<std::string>(), label))
                        << row["worked"];
                }
                if (row.contains("speaker")) {
                    const std::string speaker = row["speaker"];
                    if (builder == "person") {
                        // A person's row names a role for the loader to resolve and not a personal
                        // name. The resolved names are checked further down, on the loaded
                        // channels.
                        EXPECT_TRUE(speaker.starts_with("{cast:")) << speaker;
                    } else if (speaker != "{coordinator}" &&
                               !kUnresolvedByDesign.contains(speaker)) {
                        // Every other builder that has a speaker lands here, so packets and tables
                        // are checked as well as agents. "{coordinator}" is let through because it
                        // is a placeholder and not a name to look up, and the three names in
                        // kUnresolvedByDesign because they are meant to find nobody.
                        EXPECT_NE(AgentOrgCatalog::resolveAgent(speaker), nullptr)
                            << "agent author " << speaker << " resolves to no roster agent";
                    }
                }
                if (builder == "card") {
                    // Every card needs a "glyph", since operator[] on the const row requires the
                    // key. Its name has to be in the icon table, the same rule that the connector
                    // glyphs follow below.
                    EXPECT_TRUE(symbols->contains(row["glyph"].get<std::string>())) << row["glyph"];
                }
                // A gist is optional, but a row that has one needs a "text" too, as the two are
                // compared with each other.
                if (row.contains("gist")) {
                    const std::string gist = row["gist"];
                    const std::string text = row["text"];
                    // Compared without case, spaces or punctuation, so a gist that was only given
                    // other punctuation still counts as pasted.
                    EXPECT_NE(letters(text), letters(gist)) << "the gist pasted as the message";
                    // Each token has to appear in the message exactly as the gist writes it. A
                    // gist with "38,000" is not met by "38000", and a number spelled out in words
                    // fails as well.
                    for (const auto& token : keptTokens(gist))
                        EXPECT_NE(text.find(token), std::string::npos)
                            << "'" << token << "' of the gist is missing: " << text;
                }
            }
        }

        // The resolved tree: every person is in the cast, the coordinator resolves.
        for (const auto& top : loaded.channels) {
            // Walks the loaded channels and not the raw nodes, because the authors exist only
            // there; the file itself has nothing but speaker placeholders and agent names.
            for (const auto* node : top.flattened()) {
                for (const auto& row : node->rows) {
                    // Gives null for a row without an author and for an author who is not human,
                    // so only people are looked up. get_if() takes a pointer to the variant, which
                    // is why the optional is dereferenced and its address taken again.
                    const auto* human =
                        row.author ? std::get_if<OnboardingChatRow::HumanAuthor>(&*row.author)
                                   : nullptr;
                    if (human) {
                        // A role resolved to somebody outside the cast shows up here as a name
                        // that is not found. The row id is printed because these loops set no
                        // trace for the row.
                        EXPECT_NE(HumanCastCatalog::member(human->name), nullptr) << row.id;
                    }
                }
            }
        }

        // Connectors come from the catalogue entry and not from the script. Checking them here
        // holds both sources of symbol names to the same table.
        for (const auto& glyph : entry->connectorGlyphs)
            EXPECT_TRUE(symbols->contains(glyph.systemName)) << glyph.systemName;

        // The counts each scene states.
        for (const auto& scene : expectations()) {
            // The table does not say which template a scene belongs to; finding its channel among
            // the nodes of this file settles that. Scenes of other templates are not found and are
            // skipped just below.
            const auto node = std::ranges::find_if(
                nodes, [&](const json* n) { return (*n)["id"] == scene.channelID; });
            if (node == nodes.end())
                continue;
            SCOPED_TRACE(scene.channelID);
            // The first star gives the pointer stored in the list, the second the JSON node it
            // points to.
            const auto& rows = (**node)["rows"];
            // Comes before any counting, so the checks by place and the calls of front() and
            // back() have the stated rows to work on. No scene in the table states zero rows.
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(scene.rows));
            // Tallies that the loop fills and that are compared as whole maps afterwards, so a
            // single failure prints everything that differs.
            std::map<std::string, int> builders, speakers;
            int worked = 0;
            std::set<int> reactions;
            // The last number given out. It lives outside the row loop because plain numbering
            // runs on from row to row, and starting at 0 makes the first number 1.
            int number = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto& row = rows[i];
                // A list of numbers takes the place of counting altogether. It may jump ahead and
                // come back, as "startup-product" does with 1, 101, 102, 2.
                if (!scene.numbersInOrder.empty()) {
                    // Fails when the table gives fewer numbers than the scene has rows, before the
                    // vector is read past its end.
                    ASSERT_LT(i, scene.numbersInOrder.size());
                    number = scene.numbersInOrder[i];
                } else {
                    // Steps on at least once and then past any run of absent numbers. In "dn-hq"
                    // both 63 and 64 are absent, so the row after 062 is 065; a single test in
                    // place of the loop would stop at 64.
                    do
                        ++number;
                    while (scene.absentNumbers.contains(number));
                }
                char expectedID[32];
                // The format pads but does not cut: 7 gives "007" and 245 gives "245". The
                // prefixes in the table are far shorter than the buffer.
                std::snprintf(expectedID, sizeof expectedID, "%s%03d", scene.prefix.c_str(),
                              number);
                // With tails given, the number worked out above is not used: the id is the prefix
                // followed by the tail as written, so "pro/feat-" and "033a" make "pro/feat-033a".
                if (!scene.tailsInOrder.empty()) {
                    ASSERT_LT(i, scene.tailsInOrder.size());
                    EXPECT_EQ(row["id"], scene.prefix + scene.tailsInOrder[i]);
                } else {
                    EXPECT_EQ(row["id"], expectedID);
                }
                // A kind not seen before enters the map with 0 and is then raised to 1, so the
                // tally holds only kinds that occur in the scene.
                ++builders[row["builder"]];
                if (row.contains("speaker"))
                    ++speakers[row["speaker"]];
                // contains() gives a bool, which adds 1 for a row with the label and 0 for one
                // without.
                worked += row.contains("worked");
                // Stored as i + 1, because the table counts places from 1. What the field holds is
                // not looked at here; it was compared with the sources earlier.
                if (row.contains("reactions"))
                    reactions.insert(static_cast<int>(i + 1));
            }
            EXPECT_EQ(builders, scene.builders);
            EXPECT_EQ(speakers, scene.speakers);
            EXPECT_EQ(worked, scene.workedRows);
            EXPECT_EQ(reactions, scene.reactionRows);
            // Pins both ends of the scene. If a row at one end were swapped for one with another
            // day or time, the counts above could still agree, but this would not.
            EXPECT_EQ(rows.front()["day"], scene.first.first);
            EXPECT_EQ(rows.front()["at"], scene.first.second);
            EXPECT_EQ(rows.back()["day"], scene.last.first);
            EXPECT_EQ(rows.back()["at"], scene.last.second);
        }
    }
}

// Every string of a row, fields and list entries alike.
void rowStrings(const json& value, std::vector<std::string>& out) {
    // Gathers text at every depth, such as the cells of a table or the names in a reaction.
    // Numbers, booleans and null are passed over, and what the list already holds is kept.
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_structured()) {
        // Iterating over an object yields its values, so field names are not collected.
        for (const auto& item : value)
            rowStrings(item, out);
    }
}

// Does a sentence begin at `at`: the text's start, or white space after a full stop, question or
// exclamation mark, with any closing quotes or brackets between.
bool beginsSentence(std::string_view text, std::size_t at) {
    // Offsets count bytes. The view is shortened from its end in the steps below without copying,
    // so the text only has to live as long as the call.
    std::string_view before = text.substr(0, at);
    if (before.empty())
        return true;
    // Wants white space directly before the position. This keeps "v1.{name:x}" from counting,
    // where the full stop belongs to the version and ends nothing.
    if (!std::isspace(static_cast<unsigned char>(before.back())))
        return false;
    // Takes off all the white space, so two blanks or a line break between sentences make no
    // difference. A text with nothing but white space before the position ends up empty here and
    // gives false at the end.
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())))
        before.remove_suffix(1);
    // Repeats until a whole pass removes nothing, since closing signs can be stacked in any order.
    // When a full stop, a quote and a bracket come one after another, the first pass takes the
    // bracket, the second the quote, and the full stop is then last.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string_view closing : {"\"", "'", ")", "\xE2\x80\x99", "\xE2\x80\x9D"})
            if (before.ends_with(closing)) {
                // Some of the closing signs are several bytes long, so the length of the matched
                // one is removed and not a single character.
                before.remove_suffix(closing.size());
                stripped = true;
            }
    }
    // A comma, colon or dash before the white space does not end a sentence, so a name in lower
    // case may follow it.
    return before.ends_with('.') || before.ends_with('!') || before.ends_with('?');
}

// A name of the table that is a phrase in lower case ("the Moraleses") reads wrong where a
// sentence begins; the table gives such names a capitalised form for those places. Addresses,
// hosts and handles ("beta@murmurlabs.io") keep their case.
TEST(TemplateCatalogValidatorTest, NoSentenceBeginsWithALowerCaseName) {
    // The helper is tried on known texts before it judges the scripts. The second argument is the
    // byte position of the brace: in the second text "At $591,500. " takes 13 bytes, and in the
    // third the closing sign alone takes three, which brings the brace to 10.
    EXPECT_TRUE(beginsSentence("{name:x} a", 0));
    EXPECT_TRUE(beginsSentence("At $591,500. {name:x}", 13));
    EXPECT_TRUE(beginsSentence("\"Done.\xE2\x80\x9D {name:x}", 10));
    EXPECT_FALSE(beginsSentence("with {name:x}", 5));
    EXPECT_FALSE(beginsSentence("v1.{name:x}", 3));
    for (const auto& file : templateFiles()) {
        SCOPED_TRACE(file.id);
        const json raw = readJson(file.path);
        // A file without a table of names reads as having an empty one. No key is then found
        // below, and nothing in that file can fail the rule.
        const json names = raw.value("names", json::object());
        std::vector<const json*> nodes;
        for (const auto& top : raw["channels"])
            collect(top, nodes);
        for (const auto* node : nodes) {
            for (const auto& row : (*node)["rows"]) {
                std::vector<std::string> texts;
                // Collects every string of the row and not just its "text", so titles, table
                // cells, list entries and the gist are held to the rule too.
                rowStrings(row, texts);
                for (const auto& text : texts) {
                    // Visits each placeholder in the text. Searching again from at + 1 is enough,
                    // because that is already past the opening brace of the one just found.
                    for (auto at = text.find("{name:"); at != std::string::npos;
                         at = text.find("{name:", at + 1)) {
                        const auto close = text.find('}', at);
                        // The length worked out on the next line needs a real position, so a
                        // placeholder that never closes has to end the test.
                        ASSERT_NE(close, std::string::npos) << text;
                        // The 6 is the length of "{name:". For "{name:sponsor}" at offset 0 the
                        // closing brace is at 13, which leaves 13 - 0 - 6 = 7 characters,
                        // "sponsor".
                        const auto key = text.substr(at + 6, close - at - 6);
                        // An unknown key gives an empty name and is passed over, since this test
                        // is about capital letters and not about whether the key exists.
                        const std::string name = names.value(key, std::string());
                        // Both signs are needed, a small first letter and a space. An address or
                        // handle has the first but not the second and may stand anywhere. The test
                        // for an empty name comes first because name[0] is read after it, and the
                        // cast is there because islower() is undefined for negative characters.
                        const bool lowerCasePhrase =
                            !name.empty() && std::islower(static_cast<unsigned char>(name[0])) &&
                            name.find(' ') != std::string::npos;
                        if (!lowerCasePhrase)
                            continue;
                        EXPECT_FALSE(beginsSentence(text, at))
                            << row["id"] << ": a sentence begins with \"" << name << "\": " << text;
                    }
                }
            }
        }
    }
}

// Words of a scene's own product that a writer might be tempted to soften ("spec" to "brief"):
// the rows say them as the scenes state them, in the file the application reads.
TEST(TemplateCatalogValidatorTest, FixedTextsStandWordForWord) {
    // One expected text, addressed by template, row and field. The same type serves three lists
    // that are compared in two ways: the first wants a whole field or a whole list entry, the
    // other two only a passage inside the field.
    struct Case {
        // Doubles as the name of the script file, with ".json" added when it is read.
        const char* templateID;
        const char* rowID;
        // Has to be a direct field of the row, as it is read with a single lookup. Text nested
        // deeper is reached through its outer field, such as "rows" for the cells of a table or
        // "reactions" for the names in them.
        const char* field;
        const char* text;  // the whole field, or for a list one of its entries
    };
    // These are compared in full, so a changed comma or dash already fails. Placeholders are
    // written as the file has them: "{name:product}" is not resolved before the comparison.
    const Case cases[]{
        {"marketing", "mkt/life-036", "lead", "Welcome flow v2 — spec for build."},
        {"franchises", "fr/hq-026", "lines",
         "Sixth Street: minus $0.42 per order, because the urban packaging spec costs $1.15 more"},
        {"franchises", "fr/sup-007", "footnote",
         "Theoretical assumes every recipe is built to spec. Where the gap is above two points "
         "the cause is usually portioning or unlogged waste, not theft, but I cannot distinguish "
         "them from this data."},
        {"product", "pro/def-008", "explanation",
         "Design needs read access to the shared drive so every spec section links to the "
         "current screen instead of a screenshot pasted into a message."},
        {"product", "pro/def-057", "title", "Search spec v3 — locked"},
        {"product", "pro/us-077", "resource", "{name:product} — Product specs"},
        {"product", "pro/us-077", "explanation",
         "Universal Search Agent needs read access to the spec workspace so it can check every "
         "shipped behavior against the version of the spec that authorized it."},
        {"product", "pro/dig-013", "lead", "Product digest — the spec is locked."},
    };
    // Messages written freely from a scene still use the scene's own word for its thing.
    const Case wording[]{
        {"product", "pro/def-002", "text", "search spec"},
        {"product", "pro/dig-013", "lines",
         "Search specification — version 3 locked, 41 permissions cases written"},
        {"marketing", "mkt/hq-089", "text", "mill spec"},
        {"marketing-agency", "agy/paid-038", "text", "platform specs"},
        {"e-commerce", "ecm/cx-012", "text", "spec table"},
        {"franchises", "fr/std-004", "text", "off-spec"},
        {"product", "pro/def-003", "text", "Version zero of the spec asks"},
        {"product", "pro/def-050", "text", "Spec line, then."},
        {"product", "pro/def-055", "text", "Spec v3 is locked"},
        {"product", "pro/us-019", "text", "Spec writing starts tomorrow"},
        {"product", "pro/us-040", "text", "Spec v2 against v1"},
        {"product", "pro/feat-071", "text", "Spec version 3 is frozen"},
        {"pharma", "ph/hq-021", "text", "pooling specification"},
        {"marketing-agency", "agy/nb-049", "text", "submission specification"},
        {"e-commerce", "ecm/po48-009", "text", "foam specification"},
        {"e-commerce", "ecm/po48-034", "lines", "38% against a 92% specification"},
        {"e-commerce", "ecm/po48-038", "text", "material specification"},
        // The briefs the texts were written from say it too.
        {"product", "pro/feat-055c", "gist", "no specification"},
        {"product", "pro/feat-058", "gist", "the specification debate"},
        {"product", "pro/feat-064", "gist", "from the specification"},
        {"product", "pro/feat-068", "gist", "every specification section"},
        {"product", "pro/feat-071", "gist", "Specification version 3"},
        {"product", "pro/feat-073a", "gist", "a locked specification"},
        {"product", "pro/feat-083", "gist", "into the specification"},
        {"product", "pro/feat-167", "gist", "it was a specification"},
    };
    // What a scene's message says in so many words: a figure of a table, a mark, who promises,
    // which way a result points, and the names an outside party goes by in prose.
    const Case said[]{
        {"marketing-agency", "agy/perf-114", "rows", R"(["Brand-term spend","$22,400","$0"])"},
        {"marketing", "mkt/con-027", "text",
         "Zorarara Zoda \xE2\x80\x94 it\xE2\x80\x99s the only one"},
        {"marketing", "mkt/con-142", "text", "I\xE2\x80\x99ll link it from every product page"},
        {"e-commerce", "ecm/po52-011", "text", "comfortably ahead of the sale"},
        {"real-estate", "re/lst-023", "text", "By Sunday evening {name:appraisalAddress} had"},
        {"real-estate", "re/lst-041", "text", "The {name:appraisalAddress} row"},
        {"real-estate", "re/lst-044", "text", "{name:appraisalAddress} is pending"},
        {"ai-startup", "ai/la-167", "rows",
         R"(["First-run documentation","{cast:Brand & content}")"},
        {"ai-startup", "ai/ah-194", "text", "the word error rate is under target"},
        {"fundraising", "fun/invc-047", "reactions",
         "{first:Head of product}, {first:Finance & ops}, {first:Cofounder & CEO}\""},
        {"fundraising", "fun/safe-058", "reactions",
         "{first:Finance & ops}, {first:Legal & compliance}, {first:Cofounder & CTO}, "
         "{first:Head of product}\""},
        {"dentistry", "dn/hq-027", "text", "{name:lowPpo} covers 214 of our patients"},
        {"dentistry", "dn/hq-041", "text", "The {name:lowPpo} analysis is done"},
        {"dentistry", "dn/hq-048", "text", "We give {name:lowPpo} ninety days"},
        {"dentistry", "dn/hq-072", "text", "The 214 {name:lowPpo} patients"},
        {"dentistry", "dn/bil-029", "text", "Here\xE2\x80\x99s {name:lowPpo} broken down"},
        {"dentistry", "dn/bil-032", "text", "If we leave {name:lowPpo}, I need"},
        {"life-sciences", "ls/hq-002", "text", "The sponsor is {name:sponsor}, and"},
    };
    // The field of one row of a template file, or null when the row is missing.
    const auto fieldOf = [](const Case& c) {
        // The file is read anew for every case, which keeps the cases independent at the price of
        // some repeated parsing. The field is returned by value, because raw is gone once the
        // lambda has returned.
        const json raw =
            readJson(resources() / "templates" / (std::string(c.templateID) + ".json"));
        std::vector<const json*> nodes;
        for (const auto& top : raw["channels"])
            collect(top, nodes);
        for (const auto* node : nodes)
            for (const auto& row : (*node)["rows"])
                if (row["id"] == c.rowID)
                    return row.value(c.field, json());
        // A row that exists but lacks the field also gives null, through the default passed to
        // value(), so callers cannot tell the two apart and treat them alike.
        return json();
    };
    // The two lists differ in length and so in array type. Spans bring them to one type that a
    // single loop can take. The first list is not among them, as it is compared whole further
    // down.
    for (const auto& table : {std::span<const Case>(wording), std::span<const Case>(said)})
        for (const auto& c : table) {
            SCOPED_TRACE(std::string(c.rowID) + " " + c.field);
            // Searching the serialised form lets one search serve strings, lists and tables. A
            // passage that spans entries has to be written in that form, with quotes and without a
            // space after the comma, as in ["Brand-term spend","$22,400","$0"]. A missing field
            // turns into the text null, in which none of the passages is found.
            const std::string text = fieldOf(c).dump();
            // Where a passage ends in a quotation mark, as the two for "reactions" do, it also
            // fixes the end of the string: another name after the last one would fail.
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rowID) + " " + c.field);
        const json value = fieldOf(c);
        // A null would otherwise show up below as an ordinary mismatch. Asserting first says
        // plainly that the row or the field is gone.
        ASSERT_FALSE(value.is_null()) << "no such row or field";
        if (value.is_array()) {
            // One entry has to equal the text in full, wherever it stands in the list; an entry
            // that merely contains it does not count. The text is wrapped in a JSON value so that
            // the search compares like with like.
            EXPECT_NE(std::ranges::find(value, json(c.text)), value.end()) << value;
        } else {
            EXPECT_EQ(value, c.text);
        }
    }
}

// Looks at the catalogue as a whole, with its scripts already joined to the entries, where the
// first test loads every file by itself. Adding or moving a template changes the numbers and
// positions stated here.
TEST(TemplateCatalogValidatorTest, TheCatalogueLoadsEveryScriptItHas) {
    const auto& all = OnboardingTemplateCatalog::all();
    // Asserted because front() and all[2] below need the entries to be there. The adoption test
    // counts the same 15, so a new template changes both numbers.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front().id, "ai-startup");
    // Compares addresses and not contents: with these arguments templates() has to hand out the
    // catalogue's own list, neither a copy nor a filtered one.
    EXPECT_EQ(&OnboardingTemplateCatalog::templates({RuntimeDataMode::production("p"), true}),
              &all);
    // Goes from the files to the catalogue, so a script on disk that no entry takes up fails here.
    for (const auto& file : templateFiles()) {
        const auto* templ = OnboardingTemplateCatalog::find(file.id);
        ASSERT_NE(templ, nullptr);
        EXPECT_TRUE(OnboardingTemplateCatalog::isAdoptable(*templ));
    }
    // The product entry keeps its stated agent count, not its seeds plus the overflow.
    const auto* product = OnboardingTemplateCatalog::find("product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->agentCount, 8);
    EXPECT_EQ(product->connectorCount(), 2u);
    for (const auto& templ : all) {
        EXPECT_EQ(templ.tabTitle, templ.displayTitle);
        // Both limits are inclusive: an entry with two, three or four connectors passes.
        EXPECT_GE(templ.connectorCount(), 2u);
        EXPECT_LE(templ.connectorCount(), 4u);
    }
    // Depends on order twice, on the third template of the catalogue and on its fourth glyph.
    // Moving either one changes what is read here.
    EXPECT_EQ(all[2].connectorGlyphs[3].id(), "person.2.fillCRM");
}

// Every channel and surface that carries rows, in every template, can be picked in the gallery and
// is then the conversation shown; a group is a heading and is never picked.
TEST(TemplateCatalogValidatorTest, EveryChannelWithRowsCanBePickedAndNoGroup) {
    for (const auto& templ : OnboardingTemplateCatalog::all()) {
        for (const auto& top : templ.channels) {
            for (const auto* node : top.flattened()) {
                // Names the template as well as the node, so a failure can be found without
                // knowing which template has that id.
                SCOPED_TRACE(templ.id + "/" + node->id);
                // A new state for every node, so that a pick made for the node before cannot make
                // this one pass.
                OnboardingGalleryState gallery;
                if (node->kind == OnboardingChannel::Kind::group) {
                    EXPECT_FALSE(isPickableOnboardingNode(*node));
                    // The predicate and the action are both asked, so neither can change its
                    // answer about groups without the other.
                    EXPECT_FALSE(gallery.pick(templ, *node));
                    continue;
                }
                // A channel without rows is left open: the test does not say whether it can be
                // picked.
                if (node->rows.empty())
                    continue;
                EXPECT_TRUE(isPickableOnboardingNode(*node));
                // Only the effect is checked, through shownChannel() below; the value that pick()
                // returns is not.
                gallery.pick(templ, *node);
                // Compares pointers, so the gallery has to answer with the very node inside this
                // template and not with an equal copy. This is also why the loops above walk the
                // catalogue by reference.
                EXPECT_EQ(gallery.shownChannel(templ), node);
            }
        }
    }
}

TEST(TemplateCatalogValidatorTest, TheCastAgreesWithTheFixtureWorkspace) {
    // The names for these roles are kept in two places, the cast and the demo fixtures, and this
    // test ties them together. The list is written by hand, so a further role that both places
    // share is covered only once it is added here.
    for (const char* role :
         {"Design lead", "Founding engineer", "Data science", "Full-stack engineer",
          "User research", "Infrastructure", "Head of growth", "Product manager",
          "Quality engineering", "ML engineer", "Operations manager"}) {
        const auto* member = HumanCastCatalog::memberWithRole(role);
        // The name is read through the pointer next, so an unknown role has to end the test. The
        // role is printed because the loop sets no trace.
        ASSERT_NE(member, nullptr) << role;
        EXPECT_EQ(member->name, demoCastName(role)) << role;
    }
}

}  // namespace
}  // namespace velnor
