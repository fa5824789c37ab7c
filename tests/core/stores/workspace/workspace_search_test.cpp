// The global search over a workspace: what matches, in which order, how the overlay's sections are
// capped and laid out, and the row texts (marks, excerpts, kinds, ages), each with its own rule of
// what a match may ignore; only channels the person may view are searched.
#include "core/stores/workspace/workspace_search.h"

#include <gtest/gtest.h>

#include <set>

#include "core/platform/text/text.h"

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace workspace_search;
using Kind = WorkspaceChannel::Kind;

const Uuid kMe = WorkspaceStore::stableMemberID("user-me");
const Uuid kOther = WorkspaceStore::stableMemberID("user-other");

WorkspaceMember person(const Uuid& id, std::string name, std::string role = "") {
    WorkspaceMember m;
    m.id = id;
    m.name = std::move(name);
    m.role = std::move(role);
    return m;
}

WorkspaceAttachment file(std::string name, std::int64_t minutes) {
    WorkspaceAttachment a;
    a.id = Uuid::random();
    a.name = name;
    a.url = "file:///tmp/" + name;
    a.addedAt = kReference + std::chrono::minutes(minutes);
    return a;
}

struct SearchFixture : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store;
    std::map<Uuid, std::vector<WorkspaceMessage>> messages;

    WorkspaceChannel channel(std::string name, Kind kind = Kind::channel) {
        return WorkspaceChannel(Uuid::random(), std::move(name), kind, kReference, kReference, 0, 3,
                                false);
    }
    WorkspaceMessage& say(const WorkspaceChannel& c, std::string text, std::int64_t seconds,
                          std::optional<WorkspaceMember> author = std::nullopt) {
        auto& list = messages[c.id];
        list.push_back(message(c.id, std::move(text), seconds));
        list.back().author = std::move(author);
        return list.back();
    }
    // A production store signed in as "Ada" holding `channels` with the messages said so far.
    void install(std::vector<WorkspaceChannel> channels) {
        store = makeStore(EnvironmentPolicy::productionLike());
        store->setSignedInMember(person(kMe, "Ada"), "ada@example.com");
        store->installSpace({Uuid::random(), "Scratch", std::nullopt, kReference},
                            std::move(channels), messages);
    }
    std::vector<std::string> channelNames(const Results& r) {
        std::vector<std::string> names;
        for (const auto* c : r.channels)
            names.push_back(c->name);
        return names;
    }
};

TEST_F(SearchFixture, MatchesIgnoreCaseAndAccentsAndSkipSystemAndRenameMessages) {
    auto ops = channel("Cafe Ops");
    auto design = channel("design");
    say(ops, "Lunch at the CAFÉ?", 10);
    say(design, "cafe menu draft", 20);
    say(design, "café renamed", 30).kind = WorkspaceMessage::Kind::system;
    say(design, "café", 40).isRenameEvent = true;
    install({ops, design});
    const auto r = search(*store, "café", true);
    EXPECT_EQ(channelNames(r), std::vector<std::string>{"Cafe Ops"});
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].message->text, "cafe menu draft");  // newest first
    EXPECT_EQ(r.messages[1].message->text, "Lunch at the CAFÉ?");
    // An empty query finds no messages but lists every channel.
    const auto all = search(*store, "", true);
    EXPECT_TRUE(all.messages.empty());
    EXPECT_GE(all.channels.size(), 2u);
}

// The folded texts are kept between queries: a message inserted or pulled after a query is found
// by the next one; and a match never spans two messages.
TEST_F(SearchFixture, TheNextQuerySeesChangedMessagesAndNoMatchSpansTwoMessages) {
    auto ops = channel("ops");
    say(ops, "first note ends in ca", 10);
    say(ops, "fe opens the second", 20);
    install({ops});
    EXPECT_TRUE(search(*store, "cafe", true).messages.empty());
    EXPECT_EQ(search(*store, "NOTE", true).messages.size(), 1u);

    store->insertMessage(message(ops.id, "Café later", 30));
    store->mergeRemoteMessages({message(ops.id, "a pulled CAFE", 5)}, ops.id);
    const auto r = search(*store, "cafe", true);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].message->text, "Café later");
    EXPECT_EQ(r.messages[1].message->text, "a pulled CAFE");
    EXPECT_EQ(search(*store, "note", true).messages.size(), 1u);
}

// A reset puts a copy of the whole state in place, whose lists live elsewhere even where they
// hold the same messages: the next query's hits are the messages where they now stand.
TEST_F(SearchFixture, AfterAResetHitsAreTheMessagesWhereTheyNowStand) {
    store = makeStore();
    const auto before = search(*store, "a", true);
    ASSERT_FALSE(before.messages.empty());
    store->reset();
    settle(*store);
    const auto after = search(*store, "a", true);
    ASSERT_EQ(after.messages.size(), before.messages.size());
    for (const auto& hit : after.messages) {
        const auto& list = store->state().messagesByChannel.at(hit.channel->id);
        EXPECT_TRUE(hit.message >= list.data() && hit.message < list.data() + list.size())
            << hit.message->text;
    }
}

// What a query must find, the plain way: each listed message of each channel searched that the
// matcher finds, in the store's channel order and then list order, newest first; and the files of
// those messages once each, newest first.
std::pair<std::vector<MessageHit>, std::vector<std::string>> plainScan(const WorkspaceStore& store,
                                                                       std::string_view query,
                                                                       bool wholeWorkspace) {
    const text::FoldedMatcher matcher(query);
    std::vector<MessageHit> hits;
    std::vector<const WorkspaceAttachment*> files;
    std::set<Uuid> seen;
    for (const auto& channel : store.channels()) {
        if (!store.canView(channel) || (!wholeWorkspace && channel.id != store.selectedChannelID()))
            continue;
        for (const auto& message : store.messages(channel.id)) {
            if (message.kind != WorkspaceMessage::Kind::system &&
                !message.isRenameEvent.value_or(false) && matcher.matches(message.text))
                hits.push_back({&message, &channel});
            for (const auto& attachment : message.attachments)
                if (seen.insert(attachment.id).second)
                    files.push_back(&attachment);
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const MessageHit& a, const MessageHit& b) {
        return a.message->timestamp > b.message->timestamp;
    });
    std::stable_sort(files.begin(), files.end(),
                     [](const auto* a, const auto* b) { return a->addedAt > b->addedAt; });
    std::vector<std::string> names;
    for (const auto* file : files)
        if (matcher.matches(file->name))
            names.push_back(file->name);
    return {hits, names};
}

// Hits of the same time keep the store's channel order, which is not the order in which the
// index lays channels out (by ID at first, then a changed channel at the end), through changes.
TEST_F(SearchFixture, HitsAndFilesAreThoseOfAPlainScanInTheStoresChannelOrder) {
    std::vector<WorkspaceChannel> channels;
    for (const char* name : {"one", "two", "three", "four"})
        channels.push_back(channel(name));
    for (const auto& c : channels) {
        say(c, "cafe at noon", 10);
        say(c, "the cafe plan", 20).attachments = {file(c.name + ".pdf", 1)};
    }
    say(channels[2], "shared cafe notes", 30).attachments = {file("one.pdf", 7)};
    install(channels);
    std::vector<Uuid> ids;
    for (const auto& c : store->channels())
        ids.push_back(c.id);
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const bool whole : {true, false})
            for (const char* query : {"cafe", "CAFÉ PLAN", "noon", "pdf", "zz"}) {
                const auto found = search(*store, query, whole);
                const auto [hits, files] = plainScan(*store, query, whole);
                ASSERT_EQ(found.messages.size(), hits.size()) << query;
                for (std::size_t i = 0; i < hits.size(); ++i) {
                    EXPECT_EQ(found.messages[i].message, hits[i].message) << query << " " << i;
                    EXPECT_EQ(found.messages[i].channel, hits[i].channel) << query << " " << i;
                }
                std::vector<std::string> names;
                for (const auto& hit : found.files)
                    names.push_back(hit.attachment.name);
                EXPECT_EQ(names, files) << query;
            }
    };
    same("as installed");
    store->insertMessage(message(ids[0], "later cafe", 40));
    same("the first channel changed");
    store->mergeRemoteMessages({message(ids[3], "pulled cafe plan", 20)}, ids[3]);
    store->openChannel(ids[1]);
    same("the last changed, the second selected");
}

TEST_F(SearchFixture, AHiddenConversationContributesNoChannelMessageOrFile) {
    auto general = channel("general");
    auto hidden = channel("Budget", Kind::directMessage);
    WorkspaceChannel::IdentityRecord record;
    record.directMemberID = kOther;
    record.sourceRawValue = "directMessage";
    record.verifiedAt = kReference;
    hidden.identity = record;
    say(general, "budget review", 5).attachments = {file("budget-public.pdf", 1)};
    say(hidden, "secret budget", 6, person(kOther, "Bo")).attachments = {
        file("budget-salaries.xlsx", 2)};
    install({general, hidden});
    ASSERT_FALSE(store->canView(store->channels().back()));
    const auto r = search(*store, "budget", true);
    EXPECT_EQ(channelNames(r), std::vector<std::string>{});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].message->text, "budget review");
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].attachment.name, "budget-public.pdf");
}

TEST_F(SearchFixture, FilesAreListedOnceCreditedToTheFirstAuthorNewestFirst) {
    auto general = channel("general");
    const auto shared = file("plan.key", 1);
    say(general, "first", 1, person(kOther, "Bo")).attachments = {shared};
    say(general, "again", 2, person(kMe, "Ada")).attachments = {shared, file("notes.md", 9)};
    say(general, "anonymous", 3).attachments = {file("photo.png", 5)};
    install({general});
    const auto r = search(*store, "", true);
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[0].attachment.name, "notes.md");
    EXPECT_EQ(r.files[1].attachment.name, "photo.png");
    EXPECT_EQ(r.files[1].owner.id, store->effectiveIdentity().id);
    EXPECT_EQ(r.files[2].owner.name, "Bo");
    // Only the selected channel: nothing when none is selected.
    const auto one = search(*store, "plan", false);
    EXPECT_EQ(one.files.size(), store->selectedChannelID() ? 1u : 0u);
}

TEST_F(SearchFixture, PeopleMatchOnNameOrElseRole) {
    install({});
    store->addMembers({person(Uuid::random(), "Zoe", "CAFÉ lead"), person(Uuid::random(), "Max")});
    const auto r = search(*store, "  cafe ", true);
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0]->name, "Zoe");
}

TEST(WorkspaceSearchLayout, CapsEachSectionAtThreeAndAddsViewAllOnlyForAQuery) {
    Results r;
    WorkspaceChannel c;
    WorkspaceMessage m;
    WorkspaceMember p;
    r.channels.assign(4, &c);
    r.files.assign(3, FileHit{});
    r.messages.assign(2, MessageHit{&m, &c});
    r.members.assign(1, &p);
    auto l = layout(r, Scope::all, false, false);
    EXPECT_EQ(l.rows.size(), 3u + 3 + 2 + 1 + 1);
    EXPECT_EQ(l.messageOffset, 6);
    EXPECT_EQ(l.viewAllIndex, 9);
    EXPECT_EQ(l.rows.back().kind, Row::Kind::viewAll);
    EXPECT_TRUE(l.hasHiddenResults);
    // Shown all: four channels, no view-all row.
    l = layout(r, Scope::all, true, false);
    EXPECT_EQ(l.rows.size(), 4u + 3 + 2 + 1);
    // No query: capped, but no view-all row.
    l = layout(r, Scope::all, false, true);
    EXPECT_EQ(l.rows.size(), 9u);
    // A scope shows its section only; people never exceed the cap here.
    l = layout(r, Scope::people, false, false);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].kind, Row::Kind::member);
    EXPECT_FALSE(l.hasHiddenResults);
    EXPECT_FALSE(layout(Results{}, Scope::all, false, false).hasAnyResult);
    EXPECT_EQ(scopeFromTitle("People"), Scope::people);
    EXPECT_EQ(scopeFromTitle("people"), std::nullopt);
}

TEST(WorkspaceSearchTexts, MarksIgnoreCaseAndAccentsAndExcerptsCutAroundTheMatch) {
    const auto marks = [](std::string_view text, std::string_view query) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (const auto& r : highlights(text, query))
            out.emplace_back(r.begin, r.end);
        return out;
    };
    using P = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(marks("plan the PLAN", "Plan"), (P{{0, 4}, {9, 13}}));
    EXPECT_EQ(marks("aaaa", "aa"), (P{{0, 2}, {2, 4}}));
    EXPECT_EQ(marks("café au lait", "cafe"), (P{{0, 5}}));  // "é" is two bytes
    EXPECT_EQ(marks("anything", ""), P{});
    EXPECT_EQ(snippet("line one\nline two", "two", 58), "line one line two");
    const std::string longText = std::string(100, 'x') + " needle " + std::string(100, 'y');
    const std::string cut = snippet(longText, "NEEDLE", 5);
    EXPECT_EQ(cut, "\u2026 xxxx needle yyyy \u2026");
    EXPECT_EQ(snippet("  spaced  ", "", 58), "spaced");
}

// As a message row asks for them (the query trimmed, a radius of 58): the marks ignore letter case
// and diacritics and nothing else, the excerpt letter case only, both without locale rules and in
// whole characters. A full-width form, a ligature or a compatibility digit is not the letters it
// stands for; a letter with a mark that has no precomposed form is not its bare letter in the
// excerpt; a mark covers a letter's trailing marks.
TEST(WorkspaceSearchTexts, MarksIgnoreCaseAndDiacriticsOnlyAndExcerptsLetterCaseOnly) {
    const auto around = [](const std::string& middle) {
        return std::string(100, 'x') + " " + middle + " " + std::string(100, 'y');
    };
    const struct {
        std::string middle;  // the text is `around(middle)`
        const char* query;
        std::vector<std::string> marked;  // what the marks cover
        bool excerptFinds;  // found where `middle` stands, else the whole text shown uncut
    } cases[] = {
        {"caf\u00e9", "cafe", {"caf\u00e9"}, false},
        {"cafe", "CAF\u00c9", {"cafe"}, false},
        {"CAF\u00c9", "caf\u00e9", {"CAF\u00c9"}, true},
        {"STRASSE", "stra\u00dfe", {"STRASSE"}, true},
        // Canonically equal spellings are the same characters; a lone "e" is not "e" and an
        // accent, and a mark never ends before the accent of its last letter.
        {"cafe\u0301", "caf\u00e9", {"cafe\u0301"}, true},
        {"cafe\u0301", "cafe", {"cafe\u0301"}, false},
        // The iota subscript (U+0345) orders with the other marks before it is folded: alpha
        // with psili and oxia is one character however its marks are spelled.
        {"\u1f00\u0301", "\u1f04", {"\u1f00\u0301"}, true},
        {"\u1f04", "\u1f80\u0301", {"\u1f04"}, false},
        {"\u1f80\u0301", "\u1f84", {"\u1f80\u0301"}, true},
        {"\u1f84", "\u1f80\u0301", {"\u1f84"}, true},
        // Marks with no precomposed letter.
        {"q\u0301", "q", {"q\u0301"}, false},
        {"A\u0331", "a", {"A\u0331"}, false},
        {"a\u0331", "A\u0331", {"a\u0331"}, true},
        // Widths, ligatures and compatibility digits count.
        {"\uff43\uff41\uff46\uff45", "cafe", {}, false},
        {"cafe", "\uff43\uff41\uff46\uff45", {}, false},
        {"\uff23\uff21\uff26\uff25",
         "\uff43\uff41\uff46\uff45",
         {"\uff23\uff21\uff26\uff25"},
         true},
        {"\ufb01le", "file", {}, false},
        {"FILE", "\ufb01le", {}, false},
        {"\ufb01le", "\ufb01LE", {"\ufb01le"}, true},
        {"H\u2082O", "h2o", {}, false},
        {"\u2460\u00b2", "12", {}, false},
        {"\uff11\uff12", "12", {}, false},
        // No Turkish rules: "I" is "i", the dotted "İ" is "i" with a dot above.
        {"\u0130zmir", "izmir", {"\u0130zmir"}, false},
        {"\u0130zmir", "i\u0307zmir", {"\u0130zmir"}, true},
        {"IZMIR", "izmir", {"IZMIR"}, true},
        {"IZMIR", "\u0131zmir", {}, false},
        {"Plan", "  plan\n", {"Plan"}, true},
        // Every nonspacing mark is a diacritic the marks ignore, as the hit does, and it goes
        // before letter case is folded: the iota subscript is not the letter iota.
        {"\u1fb3", "\u03b1", {"\u1fb3"}, false},  // alpha with ypogegrammeni
        {"\u1fbc", "\u03b1", {"\u1fbc"}, false},  // capital, with prosgegrammeni
        {"\u03b1\u0345", "\u1fb3", {"\u03b1\u0345"}, true},
        {"\u05d0\u05b8", "\u05d0", {"\u05d0\u05b8"}, false},  // alef with qamats
        {"\u0623", "\u0627", {"\u0623"}, false},              // alef with hamza above
        {"\u30ac", "\u30ab", {"\u30ac"}, false},              // ga, ka
        {"\u304c", "\u304b", {"\u304c"}, false},
        {"\u304b", "\u304b\u3099", {"\u304b"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " in " + c.middle);
        const std::string text = around(c.middle);
        std::vector<std::string> marked;
        for (const auto& r : highlights(text, text::trimmed(c.query)))
            marked.push_back(text.substr(r.begin, r.end - r.begin));
        EXPECT_EQ(marked, c.marked);
        const std::string cut = "\u2026 " + std::string(57, 'x') + " " + c.middle + " " +
                                std::string(57, 'y') + " \u2026";
        EXPECT_EQ(snippet(text, c.query, 58), c.excerptFinds ? cut : text);
    }
    // Past a letter with a mark the query lacks, the excerpt finds the bare letter further on.
    EXPECT_EQ(snippet("xq\u0301 q", "q", 1), "\u2026 q");
}

// One character may carry any number of marks, and a long query may almost occur everywhere:
// both cost time in proportion to the text (a normalizer that moves each mark into canonical
// order one step at a time, or a search that compares the query afresh at each byte, would take
// minutes here).
TEST(WorkspaceSearchTexts, ALetterWithAMillionMarksOrAQueryOfHalfAMillionLettersTakeLinearTime) {
    const std::size_t half = 500'000;
    const auto repeated = [](std::string_view piece, std::size_t count) {
        std::string out;
        out.reserve(piece.size() * count);
        for (std::size_t i = 0; i < count; ++i)
            out += piece;
        return out;
    };
    // Acutes before dots below: out of canonical order, which puts the dots first.
    const std::string letter = "a" + repeated("\u0301", half) + repeated("\u0323", half);
    const std::string text = "x " + letter + " y";
    const auto marks = highlights(text, "A");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (text::MatchRange{2, 2 + letter.size()}));
    // The excerpt keeps marks: the bare letter is not there, the same marks in canonical order are.
    EXPECT_EQ(snippet(text, "a", 0), text);
    const std::string reordered = "A" + repeated("\u0323", half) + repeated("\u0301", half);
    EXPECT_EQ(snippet(text, reordered, 0), "\u2026 " + letter + " \u2026");

    const std::string query = std::string(half, 'a') + "b";
    for (const std::string prefix : {"", "\u00e9"}) {  // ASCII is compared in place
        SCOPED_TRACE(prefix);
        const std::string almost = prefix + std::string(2 * half, 'a');
        EXPECT_TRUE(highlights(almost, query).empty());
        const auto found = highlights(almost + "B", query);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], (text::MatchRange{prefix.size() + half, almost.size() + 1}));
    }
}

TEST(WorkspaceSearchTexts, KindsTintsAndAges) {
    WorkspaceChannel dm;
    dm.kind = WorkspaceChannel::Kind::directMessage;
    dm.isBoard = true;
    EXPECT_EQ(channelKindLabel(dm), "Direct message");
    WorkspaceChannel pub;
    pub.isPublic = true;
    EXPECT_EQ(channelKindLabel(pub), "Public channel");
    EXPECT_EQ(memberCountText(1), "1 member");
    EXPECT_EQ(memberCountText(0), "0 members");
    const struct {
        const char* url;
        WorkspaceAttachment::Kind kind;
        const char* label;
        Tint tint;
    } files[] = {
        {"file:///a/Report.PDF", WorkspaceAttachment::Kind::file, "PDF", {0.86, 0.26, 0.22}},
        {"file:///a/archive.tar.gz",
         WorkspaceAttachment::Kind::file,
         "Archive",
         {0.42, 0.47, 0.55}},
        {"file:///a/README", WorkspaceAttachment::Kind::file, "File", {0.42, 0.47, 0.55}},
        {"file:///a/data.csv", WorkspaceAttachment::Kind::folder, "Folder", {0.55, 0.60, 0.68}},
        {"file:///a/deck.pptx",
         WorkspaceAttachment::Kind::file,
         "Presentation",
         {0.93, 0.49, 0.16}},
    };
    for (const auto& f : files) {
        WorkspaceAttachment a;
        a.url = f.url;
        a.kind = f.kind;
        EXPECT_EQ(fileKindLabel(a), f.label) << f.url;
        EXPECT_EQ(fileTint(a), f.tint) << f.url;
    }
    const Timestamp now = kReference;
    using namespace std::chrono;
    EXPECT_EQ(relativeLabel(now - minutes(59) - seconds(59), now), "59m ago");
    EXPECT_EQ(relativeLabel(now - minutes(60), now), "1h ago");
    EXPECT_EQ(relativeLabel(now + hours(24), now), "just now");
    EXPECT_EQ(relativeLabel(now - days(6), now), "6d ago");
    EXPECT_EQ(relativeLabel(now - days(28), now), "4w ago");
    EXPECT_EQ(relativeLabel(now - days(35), now), "1mo ago");
}

}  // namespace
}  // namespace velnor::testing_workspace
