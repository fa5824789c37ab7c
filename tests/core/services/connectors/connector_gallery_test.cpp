// The connectors gallery: projection of catalogue and proxy toolkits into ordered, de-duplicated
// items, the titled sections, the eleven filters with their counts, the connected strip and the
// standings the proxy's answer gives each connector.

#include "core/services/connectors/connector_gallery.h"

#include <gtest/gtest.h>

#include "core/platform/text/calendar_format.h"
#include "core/services/connectors/composio_service.h"

namespace velnor {
namespace {

using Catalog = ConnectorCatalog;
using State = Catalog::ConnectorState;
using Provenance = Catalog::ConnectorProvenance;
using Standing = Catalog::ConnectorStanding;
using Presentation = ConnectorGalleryPresentation;
using Item = Presentation::Item;
using Origin = Presentation::Origin;
using Answer = ConnectorGalleryAnswer;
using Filter = ConnectorGalleryFilter;

// The first three share an answered provenance and differ in state. notWired has the same state as
// notSetUp and differs from it by provenance alone, so a comparison that looked only at the state
// would mix the two up.
const Standing connected{State::connected, Provenance::answered};
const Standing available{State::available, Provenance::answered};
const Standing notSetUp{State::notSetUp, Provenance::answered};
const Standing notWired{State::notSetUp, Provenance::notWired};

// An unknown id is allowed here: it yields a made-up entry in category other, named after its id.
// Tests use this to place entries such as "zz-unknown" that the catalogue does not order.
Catalog::ConnectorEntry entry(const std::string& id) {
    for (const auto& e : Catalog::all())
        if (e.id == id)
            return e;
    return {id, id, Catalog::Category::other, "link"};
}

// Reduces items to their ids in the given order, so one comparison checks content, order and the
// absence of duplicates.
std::vector<std::string> ids(const std::vector<Item>& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.id);
    return result;
}

// Sends one slug through a real projection. at(0) throws if the slug is dropped, so it must not be
// blank.
Item proxyItem(const std::string& slug, Standing standing) {
    return Presentation(Answer::authoritative(), {}, {{slug, standing}}).items().at(0);
}

// Counts milliseconds since the epoch. The tests need only instants that differ from each other.
Timestamp at(std::int64_t ms) {
    return Timestamp(std::chrono::milliseconds(ms));
}

TEST(ConnectorGalleryPresentation, CatalogueFollowsTheCatalogueAndProxySlugsSortByScalars) {
    // The inputs are out of order on purpose: googlecalendar is given before gmail, and zeta
    // before Alpha, so an implementation that kept the input order would fail.
    const Presentation p(Answer::authoritative(),
                         {{entry("googlecalendar"), available},
                          {entry("gmail"), connected},
                          {entry("gmail"), notSetUp},  // a repeat: the first of the sort wins
                          {entry("zz-unknown"), notSetUp},
                          {entry("aa-unknown"), notSetUp}},
                         {{"zeta", notWired},
                          {"Alpha", notWired},
                          {"beta", notWired},
                          {"gmail", notWired},  // a catalogue id: the catalogue item stays
                          {"GMAIL", notWired},  // another letter case is another toolkit
                          {"   ", notWired},
                          {"\n", notWired},
                          {"", notWired},
                          {" padded ", notWired},
                          {"beta", connected}});  // the earlier beta keeps its standing
    // Known catalogue ids come first in catalogue order, then unknown ones by id, then proxy
    // slugs. Comparing by scalar value puts the space of " padded " before capitals and capitals
    // before small letters, so GMAIL stands before beta. Blank slugs are gone, but a padded one is
    // kept untrimmed.
    EXPECT_EQ(ids(p.items()),
              (std::vector<std::string>{"gmail", "googlecalendar", "aa-unknown", "zz-unknown",
                                        " padded ", "Alpha", "GMAIL", "beta", "zeta"}));
    // gmail was given as connected and as notSetUp, and the connected one is kept. The proxy's
    // "gmail" does not replace it either, which the catalog origin on the next line confirms.
    EXPECT_EQ(p.items()[0].standing, connected);
    EXPECT_EQ(p.items()[0].origin, Origin::catalog);
    EXPECT_EQ(p.items()[0].displayName, "Gmail");
    // The name is made from the slug as it stands, so the padding stays in the name too.
    EXPECT_EQ(p.items()[4].displayName, " Padded ");
    // Index 7 is beta. It was given first as notWired and later as connected, and the later entry
    // must not upgrade it.
    EXPECT_EQ(p.items()[7].standing, notWired);
    EXPECT_FALSE(p.items()[7].category.has_value());
    EXPECT_EQ(p.items()[7].origin, Origin::proxyOnly);
}

// The first letter of each word is raised and the rest lowered, so "mIxEd" becomes "Mixed". White
// space is copied unchanged, as the tab shows, and "é" must be handled as a whole character, not
// byte by byte.
TEST(ConnectorGalleryPresentation, ProxySlugsAreCapitalisedWordByWord) {
    const struct {
        const char* slug;
        const char* name;
    } rows[] = {{"some tool", "Some Tool"},
                {"SOME\ttool", "Some\tTool"},
                {"mIxEd", "Mixed"},
                {"élan vital", "Élan Vital"}};
    for (const auto& row : rows)
        EXPECT_EQ(Presentation::capitalizedWords(row.slug), row.name) << row.slug;
}

TEST(ConnectorGalleryPresentation, SectionsFollowCategoryOrderKeepItemOrderAndEndWithProxyOnly) {
    // No items give no sections, not a list of empty ones.
    EXPECT_TRUE(Presentation::sections({}).empty());
    const Presentation p(
        Answer::authoritative(),
        {{entry("figma"), notWired}, {entry("dropbox"), notWired}, {entry("box"), notWired}},
        {{"custom", notWired}});
    // Reversed input order inside a group is kept: sections never sort.
    // p holds dropbox, box, figma, custom; box goes first here.
    std::vector<Item> items{p.items()[3], p.items()[1], p.items()[2], p.items()[0]};
    // The proxy-only item comes first in the input and its section must still come last. Section
    // order is therefore fixed by category, while the order inside a section is that of the input.
    const auto groups = Presentation::sections(items);
    // An assertion that stops the test, because the lines below index the first three groups.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, "files");
    EXPECT_EQ(groups[0].title, "Files");
    EXPECT_EQ(ids(groups[0].items), (std::vector<std::string>{"box", "dropbox"}));
    EXPECT_EQ(groups[1].id, "other");
    EXPECT_EQ(groups[2].id, "proxy-only");
    EXPECT_EQ(groups[2].title, "Enabled on the proxy, not in the catalogue");

    // Categories without items leave no empty section behind: one proxy item gives a single group.
    const auto only = Presentation::sections({proxyItem("x", notWired)});
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].id, "proxy-only");
}

TEST(ConnectorGalleryAnswer, RetainedDatesTellStatesApart) {
    // The date is part of a retained answer's identity, so a later retained read is a different
    // value.
    EXPECT_EQ(Answer::retained(at(1)), Answer::retained(at(1)));
    EXPECT_NE(Answer::retained(at(1)), Answer::retained(at(2)));
    EXPECT_NE(Answer::unanswered(), Answer::failed());
}

// The gallery's values work as keys: equal values hash equally, and each field that tells two
// values apart also tells their hashes apart (the retained date only for `retained`).
TEST(ConnectorGalleryValues, HashOverEveryFieldThatTellsThemApart) {
    // decay_t removes the const reference of the parameter, since std::hash is specialised for the
    // plain types.
    const auto hashOf = [](const auto& value) {
        return std::hash<std::decay_t<decltype(value)>>{}(value);
    };
    EXPECT_EQ(hashOf(Answer::retained(at(1))), hashOf(Answer::retained(at(1))));
    EXPECT_NE(hashOf(Answer::retained(at(1))), hashOf(Answer::retained(at(2))));
    EXPECT_NE(hashOf(Answer::unanswered()), hashOf(Answer::failed()));
    // Builds a failed answer that carries a stray date. The hash must skip the date for this kind.
    EXPECT_EQ(hashOf(Answer{Answer::Kind::failed, at(1)}), hashOf(Answer::failed()));

    const Item base =
        Presentation(Answer::authoritative(), {{entry("gmail"), connected}}, {}).items().at(0);
    EXPECT_EQ(hashOf(base), hashOf(Item(base)));
    // Every copy departs from base in one respect, so the index printed on failure points to the
    // field missing from the hash.
    std::vector<Item> changed(7, base);
    changed[0].id = "gmail2";
    changed[1].displayName = "Mail";
    changed[2].category = std::nullopt;
    changed[3].origin = Origin::proxyOnly;
    // The standing takes two copies, this one changing only the state and the next only the
    // provenance. A hash that read just one half of the standing would pass one and fail the
    // other.
    changed[4].standing = available;
    changed[5].standing = Standing(State::connected, Provenance::unreachable);
    changed[6].brandReference = CapabilityBrandReference{CapabilityBrandReference::Unknown{}};
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(hashOf(changed[i]), hashOf(base)) << "field " << i;

    // A presentation's hash must cover both its answer and its items. The two checks after the
    // copy vary one of them each: same items under a retained answer, then same answer with no
    // items.
    const Presentation shown(Answer::authoritative(), {{entry("gmail"), connected}}, {});
    EXPECT_EQ(hashOf(shown), hashOf(Presentation(shown)));
    EXPECT_NE(hashOf(shown),
              hashOf(Presentation(Answer::retained(at(1)), {{entry("gmail"), connected}}, {})));
    EXPECT_NE(hashOf(shown), hashOf(Presentation(Answer::authoritative(), {}, {})));

    // A filter rebuilt from its id must be usable as the same key as the one made directly.
    EXPECT_EQ(hashOf(Filter::of(Catalog::Category::files)),
              hashOf(*Filter::fromID("category:files")));
    EXPECT_NE(hashOf(Filter::of(Catalog::Category::files)),
              hashOf(Filter::of(Catalog::Category::chat)));
    // The category has meaning only for a category filter, so one left in an "all" filter must not
    // change the hash.
    EXPECT_EQ(hashOf(Filter{Filter::Kind::all, Catalog::Category::chat}), hashOf(Filter::all()));
    EXPECT_NE(hashOf(Filter::all()), hashOf(Filter::connected()));

    // Both partitions hold the same single item, once in connected and once in remainder. A hash
    // over the items alone, without regard to which list holds them, would make the two equal.
    const ConnectedConnectorStripPartition strip({base}, Answer::authoritative());
    const ConnectedConnectorStripPartition none({base}, Answer::unanswered());
    EXPECT_EQ(hashOf(strip), hashOf(ConnectedConnectorStripPartition(strip)));
    EXPECT_NE(hashOf(strip), hashOf(none));
}

TEST(ConnectorGalleryFilter, ElevenChipsWithIdsTitlesAndOneStatePerItem) {
    // Category chips begin at index 4, after the state chips. The loop at the end of this test and
    // the counts tested further down rely on these positions.
    const auto& chips = Filter::ordered();
    EXPECT_EQ(chips.front().id(), "state:all");
    EXPECT_EQ(chips[4].id(), "category:emailCalendar");
    EXPECT_EQ(chips[4].title(), "Email & calendar");
    EXPECT_EQ(chips.back().id(), "category:other");
    // Each id must lead back to its own chip, so an id can stand for a filter wherever only text
    // can be kept.
    for (const auto& chip : chips)
        EXPECT_EQ(Filter::fromID(chip.id()), chip);
    // An id that is not known gives no filter instead of falling back to "all".
    EXPECT_FALSE(Filter::fromID("state:bogus").has_value());

    // Every standing passes exactly one state chip; an offer needs an answered provenance.
    for (const auto state : {State::connected, State::available, State::notSetUp})
        for (const auto provenance : Catalog::allProvenances) {
            const auto item = proxyItem("x", Standing(state, provenance));
            // Each passes gives a bool that adds as 0 or 1, so the sum is the number of state
            // chips that accept the item. A sum of 0 would be an item that no chip but "all"
            // shows, and 2 an item counted twice.
            const int states = Filter::connected().passes(item) + Filter::available().passes(item) +
                               Filter::unavailable().passes(item);
            EXPECT_EQ(states, 1);
        }
    // The state says available but the provenance is notWired, so the item belongs under
    // unavailable.
    EXPECT_TRUE(
        Filter::unavailable().passes(proxyItem("x", {State::available, Provenance::notWired})));
    // A proxy-only item has no category: it passes no category chip.
    for (std::size_t i = 4; i < chips.size(); ++i)
        EXPECT_FALSE(chips[i].passes(proxyItem("x", notWired)));
}

// Query and filter must both let an item through, and a query may match in either the name or the
// id.
TEST(ConnectorFilterBar, QueryIsTrimmedCaseBlindAndSearchesNameThenId) {
    const Presentation p(Answer::authoritative(),
                         {{entry("gmail"), connected},
                          {entry("googledrive"), available},
                          {entry("slack"), notWired}},
                         {{"custom_tool", notWired}});
    // Rows with several ids also fix the order, which is that of the presentation: catalogue items
    // first, custom_tool last. A query of white space counts as empty, and " MAIL " is trimmed and
    // lowered before it finds gmail.
    const struct {
        const char* query;
        Filter filter;
        std::vector<std::string> ids;
    } rows[] = {
        {"", Filter::all(), {"gmail", "googledrive", "slack", "custom_tool"}},
        {" \n ", Filter::all(), {"gmail", "googledrive", "slack", "custom_tool"}},
        {" MAIL ", Filter::all(), {"gmail"}},
        {"drive", Filter::all(), {"googledrive"}},
        {"custom_", Filter::all(), {"custom_tool"}},  // only the id has the underscore
        {"", Filter::connected(), {"gmail"}},
        {"", Filter::available(), {"googledrive"}},
        {"", Filter::unavailable(), {"slack", "custom_tool"}},
        {"", Filter::of(Catalog::Category::files), {"googledrive"}},
        {"zzz", Filter::of(Catalog::Category::files), {}},
        {"gmäil", Filter::all(), {}},  // diacritics are not folded
    };
    for (const auto& row : rows)
        EXPECT_EQ(ids(ConnectorFilterBar::filteredItems(p, row.query, row.filter)), row.ids)
            << row.query << " " << row.filter.id();
}

// Letter case is ignored as the user's locale ignores it: in Turkish "I" is the capital of the
// dotless "ı" and "İ" that of "i", so capitals find the other words there than in English.
TEST(ConnectorFilterBar, TheQueryIgnoresLetterCaseAsTheUsersLocaleDoes) {
    // One id with a dotted i and one with a dotless ı, so each query can find at most one of them
    // depending on the locale.
    const Presentation p(Answer::authoritative(), {{entry("gmail"), connected}},
                         {{"k\u0131r_tool", notWired}});
    // The default locale is shared state that outlives this test, so the value found here is kept
    // and put back after the loop.
    const std::string before = CalendarFormat::defaultLocale();
    // In Turkish "MAIL" lowers to "maıl", which is not in "gmail", while "GMAİL" lowers to "gmail"
    // and matches. "KIR" becomes "kır" and finds the proxy tool there, but in English it becomes
    // "kir" and finds nothing. Azerbaijani follows the Turkish rule.
    const struct {
        const char* locale;
        const char* query;
        std::vector<std::string> ids;
    } rows[] = {
        {"en_US", "MAIL", {"gmail"}},
        {"en_US", "GMA\u0130L", {}},
        {"en_US", "KIR", {}},
        {"tr_TR", "MAIL", {}},
        {"tr_TR", "GMA\u0130L", {"gmail"}},
        {"tr_TR", "KIR", {"k\u0131r_tool"}},
        {"az_AZ", "MAIL", {}},
    };
    for (const auto& row : rows) {
        // Must be set before the filter runs, since no locale is passed to filteredItems or
        // counts.
        CalendarFormat::setDefaultLocale(row.locale);
        EXPECT_EQ(ids(ConnectorFilterBar::filteredItems(p, row.query, Filter::all())), row.ids)
            << row.locale << " " << row.query;
        // The counts must match text in the same way as the list. Index 0 is the "all" chip, so
        // its count has to equal the number of rows found.
        const auto counts = ConnectorFilterBar::counts(p, row.query);
        ASSERT_TRUE(counts.has_value());
        EXPECT_EQ((*counts)[0], row.ids.size()) << row.locale << " " << row.query;
    }
    CalendarFormat::setDefaultLocale(before);
}

TEST(ConnectorFilterBar, CountsOnlyForAnAuthoritativeAnswerAndAccessibilityValues) {
    const Presentation authoritative(Answer::authoritative(), {{entry("gmail"), connected}}, {});
    // The array is indexed in chip order, so the numbers below are positions in Filter::ordered().
    const auto counts = ConnectorFilterBar::counts(authoritative, "");
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ((*counts)[0], 1u);  // all
    EXPECT_EQ((*counts)[1], 1u);  // connected
    EXPECT_EQ((*counts)[2], 0u);  // available
    EXPECT_EQ((*counts)[4], 1u);  // email & calendar
    // An authoritative answer with nothing in it is known to be empty, so the count is 0. That
    // differs from having no counts, which means the numbers are not known.
    EXPECT_EQ((*ConnectorFilterBar::counts(Presentation(Answer::authoritative(), {}, {}), ""))[0],
              0u);
    // The item is the same connected gmail as above. Counts are missing because of the answer, not
    // because there is nothing to count.
    for (const auto& answer :
         {Answer::retained(at(5)), Answer::unanswered(), Answer::failed(), Answer::unavailable()})
        EXPECT_FALSE(
            ConnectorFilterBar::counts(Presentation(answer, {{entry("gmail"), connected}}, {}), "")
                .has_value());

    // Only 1 takes the singular, so 0 reads "0 connectors". Without a count the value is the
    // selection alone.
    EXPECT_EQ(ConnectorFilterBar::accessibilityValue(false, 1), "Not selected, 1 connector");
    EXPECT_EQ(ConnectorFilterBar::accessibilityValue(true, 0), "Selected, 0 connectors");
    EXPECT_EQ(ConnectorFilterBar::accessibilityValue(true, std::nullopt), "Selected");
}

// Duplicates are settled by comparing the items themselves and not by which came first, so the
// same set always gives the same strip.
TEST(ConnectedConnectorStrip, DuplicatesSettleTheSameWayInAnyOrder) {
    auto a = proxyItem("dup", connected);
    auto b = proxyItem("dup", notWired);
    // Both orders are tried. The connected copy wins each time, and the loser is dropped
    // altogether: it must not turn up in the remainder as a second row with the same id.
    for (const auto& items : {std::vector{a, b}, std::vector{b, a}}) {
        const ConnectedConnectorStripPartition p(items, Answer::authoritative());
        ASSERT_EQ(p.connected.size(), 1u);
        EXPECT_EQ(p.connected[0].standing, connected);
        EXPECT_TRUE(p.remainder.empty());
    }
    // Same standing and origin: the smaller display name, then no category over a category.
    auto x = proxyItem("dup", notWired);
    // x and y agree in standing, origin and id, so the comparison has to go on to the display
    // name. "Aaa" sorts before the name made from "dup".
    auto y = x;
    y.displayName = "Aaa";
    EXPECT_TRUE(ConnectedConnectorStripPartition::duplicateWinnerPrecedes(y, x));
    auto z = x;
    z.category = Catalog::Category::chat;
    EXPECT_TRUE(ConnectedConnectorStripPartition::duplicateWinnerPrecedes(x, z));
    // An item does not precede itself. A sort or a choice of the smallest needs this strict
    // ordering to be well defined.
    EXPECT_FALSE(ConnectedConnectorStripPartition::duplicateWinnerPrecedes(x, x));
}

TEST(ConnectedConnectorStrip, OnlyAnAuthoritativeAnswerFillsTheStripInGalleryOrder) {
    const Presentation p(Answer::authoritative(),
                         {{entry("googlecalendar"), connected},
                          {entry("gmail"), Standing(State::connected, Provenance::unreachable)},
                          {entry("slack"), notWired}},
                         {{"zeta", connected}, {"alpha", connected}});
    // gmail is connected with an unreachable provenance and still enters the strip, so the state
    // alone decides here. The order is taken over from the items: catalogue entries first, then
    // alpha before zeta.
    const ConnectedConnectorStripPartition strip(p.items(), Answer::authoritative());
    EXPECT_EQ(ids(strip.connected),
              (std::vector<std::string>{"gmail", "googlecalendar", "alpha", "zeta"}));
    EXPECT_EQ(ids(strip.remainder), (std::vector<std::string>{"slack"}));

    // Under every other answer the strip stays empty and all five items go to the remainder, the
    // connected ones too, so nothing is lost from the gallery.
    for (const auto& answer :
         {Answer::retained(at(5)), Answer::unanswered(), Answer::failed(), Answer::unavailable()}) {
        const ConnectedConnectorStripPartition none(p.items(), answer);
        EXPECT_TRUE(none.connected.empty());
        EXPECT_EQ(none.remainder.size(), 5u);
    }
    // Empty input under an authoritative answer equals a default partition, so callers can compare
    // against that.
    EXPECT_EQ(ConnectedConnectorStripPartition({}, Answer::authoritative()),
              ConnectedConnectorStripPartition());
}

TEST(ConnectedConnectorStrip, BrandReferencesOrderByCaseThenContent) {
    using R = CapabilityBrandReference;
    // const auto takes a copy of the reference. This matters because the Presentation is a
    // temporary that is destroyed at the end of the statement.
    const auto gmail = Presentation(Answer::authoritative(), {{entry("gmail"), notWired}}, {})
                           .items()[0]
                           .brandReference;
    // The two proxy references share a kind and differ only in the text, and the two unknown ones
    // differ only in whether a kind is present. Each pair therefore tests the order within one
    // case.
    const R proxyA{R::Proxy{CapabilityBrandKind::connector, "a"}};
    const R proxyB{R::Proxy{CapabilityBrandKind::connector, "b"}};
    const R unknownNone{R::Unknown{std::nullopt}};
    const R unknownSkill{R::Unknown{CapabilityBrandKind::skill}};
    // The catalogue item's reference comes before a proxy one whatever their contents, as the case
    // is compared first.
    EXPECT_TRUE(ConnectedConnectorStripPartition::brandReferencePrecedes(gmail, proxyA));
    EXPECT_TRUE(ConnectedConnectorStripPartition::brandReferencePrecedes(proxyA, proxyB));
    // A missing kind sorts before a present one, which is also how std::optional orders its
    // values.
    EXPECT_TRUE(
        ConnectedConnectorStripPartition::brandReferencePrecedes(unknownNone, unknownSkill));
    // Equal references do not precede each other, as a strict ordering requires.
    EXPECT_FALSE(
        ConnectedConnectorStripPartition::brandReferencePrecedes(unknownNone, unknownNone));
}

// ---- projection of the proxy's answer ------------------------------------------------------

struct ProjectionTest : ::testing::Test {
    // The fixture is built anew for each test, so no service state passes from one to the next.
    // make returns an optional, and the tests dereference it to get the pointer that the
    // projection takes. The token callback ignores its stop token and answers with a fixed text.
    std::optional<ComposioService> service = ComposioService::make(
        TenantID<WorkspaceScope>(Uuid()), ComposioService::Config{"https://proxy.example/v1"},
        [](std::stop_token) { return std::optional<std::string>("t"); }, nullptr);

    // A missing id records a failure before notWired is returned, so a test that expects notWired
    // cannot pass by accident when the item is absent.
    Standing standingOf(const Presentation& p, const std::string& id) {
        for (const auto& item : p.items())
            if (item.id == id)
                return item.standing;
        ADD_FAILURE() << id;
        return notWired;
    }
};

TEST_F(ProjectionTest, OnlyAnAnsweredStateLetsTheCatalogueSeeTheService) {
    const std::vector<std::string> toolkits{"gmail", "googledrive"};
    const std::vector<ComposioService::Connection> connections{{"c1", "gmail", "ACTIVE"}};
    // The live case shows four outcomes: gmail is enabled with an active connection, googledrive
    // is enabled only, googlecalendar is not enabled, and slack has no connection path, so even an
    // answering service leaves it notWired.
    const auto live = ConnectorGalleryProjection::presentation(&*service, Answer::authoritative(),
                                                               toolkits, connections);
    EXPECT_EQ(standingOf(live, "gmail"), connected);
    EXPECT_EQ(standingOf(live, "googledrive"), available);
    EXPECT_EQ(standingOf(live, "googlecalendar"), notSetUp);
    EXPECT_EQ(standingOf(live, "slack"), notWired);

    // Toolkits and connections are still passed in full. They must be ignored for these answers,
    // otherwise gmail would come out as connected on data that nobody has confirmed.
    for (const auto& answer : {Answer::unanswered(), Answer::failed(), Answer::unavailable()}) {
        const auto p =
            ConnectorGalleryProjection::presentation(&*service, answer, toolkits, connections);
        EXPECT_EQ(standingOf(p, "gmail"), Standing(State::notSetUp, Provenance::unreachable));
        EXPECT_EQ(standingOf(p, "googledrive"), Standing(State::notSetUp, Provenance::unreachable));
    }
    // Retained: what was only enabled is no offer now; a connection stays.
    const auto kept = ConnectorGalleryProjection::presentation(&*service, Answer::retained(at(9)),
                                                               toolkits, connections);
    // gmail keeps the full connected standing with its answered provenance, so a retained answer
    // does not mark an existing connection as unreachable. googledrive, which was available in the
    // live case, loses its offer.
    EXPECT_EQ(standingOf(kept, "gmail"), connected);
    EXPECT_EQ(standingOf(kept, "googledrive"), Standing(State::notSetUp, Provenance::unreachable));
}

TEST_F(ProjectionTest, ProxyOnlyToolkitsCompareExactlyAndConnectedOnesComeFirst) {
    // Seven of the values given here must not lead to rows of their own: the catalogue's "gmail",
    // the empty toolkit, the connections with an empty or missing slug, the one that is only
    // "INITIATED", and the second mention of "both".
    const auto inputs = ConnectorGalleryProjection::proxyOnlyInputs(
        {"GMAIL", "linear_x", "both", "gmail", ""}, {{"c1", "both", "active"},
                                                     {"c2", "", "ACTIVE"},
                                                     {"c3", std::nullopt, "ACTIVE"},
                                                     {"c4", "pending_one", "INITIATED"}});
    ASSERT_EQ(inputs.size(), 3u);
    // "both" is listed third among the toolkits but moves to the front because it has a
    // connection. Its status is written "active" in small letters, so the status is compared
    // without regard to case, unlike the slugs.
    EXPECT_EQ(inputs[0].slug, "both");
    EXPECT_EQ(inputs[0].standing, connected);
    EXPECT_EQ(inputs[1].slug, "GMAIL");
    // Being enabled on the proxy is not enough: without a connection a toolkit outside the
    // catalogue is notWired, not available.
    EXPECT_EQ(inputs[1].standing, notWired);
    EXPECT_EQ(inputs[2].slug, "linear_x");

    // GMAIL does not count toward the catalogue's gmail.
    const auto p =
        ConnectorGalleryProjection::presentation(&*service, Answer::authoritative(), {"GMAIL"}, {});
    // The service answered and only GMAIL is enabled, so the catalogue's gmail is not set up. Both
    // ids appear as separate items with different standings.
    EXPECT_EQ(standingOf(p, "gmail"), notSetUp);
    EXPECT_EQ(standingOf(p, "GMAIL"), notWired);
}

}  // namespace
}  // namespace velnor
