// What the connectors page says: a row's sentence, hint and words by standing; the inspector's
// rows; the section's notice line, overflow rows and empty-result notice.

#include "core/services/connectors/connector_gallery_copy.h"

#include <gtest/gtest.h>

#include "core/platform/text/date_time_format.h"

namespace velnor {
namespace {

using Catalog = ConnectorCatalog;
using State = Catalog::ConnectorState;
using Provenance = Catalog::ConnectorProvenance;
using Standing = Catalog::ConnectorStanding;
using Presentation = ConnectorGalleryPresentation;
using Item = Presentation::Item;
using Answer = ConnectorGalleryAnswer;
using Row = ConnectorRowCopy;

// The argument is a count of milliseconds since the epoch, so small values such as at(7) give
// distinct instants that are easy to recognise in the expected text.
Timestamp at(std::int64_t ms) {
    return Timestamp(std::chrono::milliseconds(ms));
}

// Passed wherever the copy code wants a date formatter. It prints the raw tick count, so at(7)
// reads "<7>" and the expectations depend on neither locale nor time zone.
std::string fakeDate(Timestamp t) {
    return "<" + std::to_string(t.time_since_epoch().count()) + ">";
}

// Runs the catalogue entry through a real one-entry Presentation, so the item's name, category and
// brand come from the projection and not from the test. An id that is not in the catalogue records
// a failure and yields a default Item, which lets the calling test run on.
Item catalogItem(const std::string& id, Standing standing) {
    for (const auto& entry : Catalog::all())
        if (entry.id == id)
            return Presentation(Answer::authoritative(), {{entry, standing}}, {}).items().at(0);
    ADD_FAILURE() << id;
    return {};
}

// The proxy-side twin of catalogItem. The slug must survive the projection: at(0) throws when the
// presentation holds no item, as it would for a blank slug.
Item proxyItem(const std::string& slug, Standing standing) {
    return Presentation(Answer::authoritative(), {}, {{slug, standing}}).items().at(0);
}

// The connector stays gmail and the answer stays authoritative through the whole table, so a
// difference between two rows can come from the standing alone.
TEST(ConnectorRowCopy, SentenceHintAndWordsFollowTheStandingAlone) {
    // Hints for unavailable rows say more than the visible sentence, while connected and available
    // rows use the sentence itself as the hint. That is why the table carries both columns.
    const std::string notLaunchedHint =
        "Not available yet. This part of Velnor isn't finished. Nothing is stored yet.";
    const std::string notConnectedHint = "Not connected. Connect the provider before using this.";
    // State and provenance decide together. Connected keeps its word even when the provenance is
    // unreachable, but available is shown as such only when answered: with notWired or unreachable
    // it turns into "Unavailable", each with its own sentence.
    const struct {
        Standing standing;
        const char* word;
        const char* sentence;
        std::string hint;
    } rows[] = {
        {{State::connected, Provenance::unreachable},
         "Connected",
         "Connected through the Velnor proxy for this workspace.",
         "Connected through the Velnor proxy for this workspace."},
        {{State::available, Provenance::answered},
         "Available",
         "Connects through the Velnor proxy \u2014 approve in your browser.",
         "Connects through the Velnor proxy \u2014 approve in your browser."},
        {{State::available, Provenance::notWired},
         "Unavailable",
         "Not currently supported by Velnor.",
         notLaunchedHint},
        {{State::available, Provenance::unreachable},
         "Unavailable",
         "Connector service isn\u2019t configured.",
         notConnectedHint},
        {{State::notSetUp, Provenance::answered},
         "Unavailable",
         "Connector service isn\u2019t configured.",
         notConnectedHint},
    };
    for (const auto& row : rows) {
        const auto item = catalogItem("gmail", row.standing);
        // The word is taken from the display standing, not from the item's stored standing. For
        // available with notWired the stored state would suggest "Available", but the row must say
        // "Unavailable".
        EXPECT_EQ(Row::stateWord(Row::displayStanding(item)), row.word);
        EXPECT_EQ(Row::standingSentence(item, Answer::authoritative()), row.sentence);
        EXPECT_EQ(Row::accessibilityHint(item, Answer::authoritative()), row.hint);
    }
    // The label joins display name and state word with a comma, so it does not carry the longer
    // sentence that the hint gives.
    EXPECT_EQ(
        Row::accessibilityLabel(catalogItem("gmail", {State::connected, Provenance::answered})),
        "Gmail, Connected");
    EXPECT_EQ(Row::connectHelp("Slack"), "Open the Slack authorization in your browser");
    // The image is looked up by connector id, not by display name. "custom" has no image of its
    // own here and gets the general "link".
    EXPECT_EQ(Row::fallbackSystemImage("gmail"), "envelope.fill");
    EXPECT_EQ(Row::fallbackSystemImage("custom"), "link");
}

TEST(ConnectorRowCopy, AFailedRefreshIsNotReadAsAMissingService) {
    // One item is read under three answers. Its standing never changes, so only the answer passed
    // as second argument can move the sentence from "unchecked" to "not configured".
    const auto unreachable = catalogItem("gmail", {State::notSetUp, Provenance::unreachable});
    EXPECT_EQ(Row::standingSentence(unreachable, Answer::retained(at(1))), Row::uncheckedSentence);
    EXPECT_EQ(Row::standingSentence(unreachable, Answer::failed()), Row::uncheckedSentence);
    // Without a service the configuration sentence stays.
    EXPECT_EQ(Row::standingSentence(unreachable, Answer::unavailable()),
              "Connector service isn\u2019t configured.");
}

TEST(ConnectorDetailCopy, RowsByStandingOriginAndObservation) {
    // from returns an optional that is empty for an id that is no connector identifier. The
    // dereference relies on "gmail" being a valid one.
    const auto connected = *ConnectorDetailDisplayInput::from(
        catalogItem("gmail", {State::connected, Provenance::answered}));
    // A connected, answered standing needs no advice, so there are seven rows without
    // "Availability" and "Next step". With no observation the grant row reads "Unavailable" and no
    // row for its date follows.
    EXPECT_EQ(ConnectorDetailCopy::fields(connected, ConnectorDetailFreshness::failed(),
                                          std::nullopt, fakeDate),
              (std::vector<ConnectorDetailField>{
                  {"Canonical ID", "gmail"},
                  {"Category", "Email & calendar"},
                  {"Identity origin", "Catalog"},
                  {"Standing", "Connected"},
                  {"Standing provenance", "Answered by the configured provider."},
                  {"Freshness", "Failed"},
                  {"Grant observation", "Unavailable"}}));

    const auto notWired = *ConnectorDetailDisplayInput::from(
        proxyItem("custom_tool", {State::available, Provenance::notWired}));
    // Freshness and observation get different instants, 7 and 8, so that a swap of the two dates
    // would show up in the rows.
    const auto rows = ConnectorDetailCopy::fields(
        notWired, ConnectorDetailFreshness::verified(at(7)),
        ConnectorGrantObservation{ConnectorGrantObservation::Status::observedNotGranted, at(8)},
        fakeDate);
    // The vectors compare element by element, so the order of rows is fixed as well as their text.
    // "Availability" and "Next step" come between provenance and freshness, and a dated
    // observation adds a last row of its own: ten rows instead of seven.
    EXPECT_EQ(rows, (std::vector<ConnectorDetailField>{
                        {"Canonical ID", "custom_tool"},
                        {"Category", "Not in the catalog"},
                        {"Identity origin", "Proxy-only"},
                        {"Standing", "Not available yet"},
                        {"Standing provenance", "No connection path exists in this build."},
                        {"Availability", "Not available yet"},
                        {"Next step", "This part of Velnor isn't finished. Nothing is stored yet."},
                        {"Freshness", "Verified <7>"},
                        {"Grant observation", "Observed not granted"},
                        {"Grant observation verified", "<8>"}}));

    const auto unreachable = *ConnectorDetailDisplayInput::from(
        catalogItem("gmail", {State::connected, Provenance::unreachable}));
    // The inspector is stricter than the gallery row. For connected with an unreachable provenance
    // the row copy above still says "Connected", while the inspector says "Not set up".
    EXPECT_EQ(unreachable.standingWord(), "Not set up");
    const auto third = ConnectorDetailCopy::fields(
        unreachable, ConnectorDetailFreshness::saved(at(3)), std::nullopt, fakeDate);
    // Indexes follow the ten-row layout above: 4 is the provenance, 5 and 6 are the availability
    // and next step that this standing adds, and 7 is the freshness pushed down by them. For the
    // connected item, freshness sits at 5.
    EXPECT_EQ(third[4].value, "The provider could not be reached.");
    EXPECT_EQ(third[5].value, "Not connected");
    EXPECT_EQ(third[6].value, "Connect the provider before using this.");
    EXPECT_EQ(third[7].value, "Saved <3>");

    // The label gives both the display name and the id.
    EXPECT_EQ(ConnectorDetailCopy::closeAccessibilityLabel(connected),
              "Close Gmail details for gmail");
    // An id that is no connector identifier gets no inspector.
    EXPECT_FALSE(ConnectorDetailDisplayInput::from(
                     proxyItem("Bad Id", {State::notSetUp, Provenance::notWired}))
                     .has_value());
}

// What the inspector is told works as a key: equal values hash equally and every field that
// tells two apart tells their hashes apart.
TEST(ConnectorDetailCopy, ItsValuesHashOverEveryFieldThatTellsThemApart) {
    // The parameter is a const reference, and std::hash is specialised for plain types, so decay_t
    // strips the reference and const before the lookup.
    const auto hashOf = [](const auto& value) {
        return std::hash<std::decay_t<decltype(value)>>{}(value);
    };
    const auto base = *ConnectorDetailDisplayInput::from(
        catalogItem("gmail", {State::connected, Provenance::answered}));
    EXPECT_EQ(hashOf(base), hashOf(ConnectorDetailDisplayInput(base)));
    // Each of the six copies differs from base in exactly one field, so the index printed on
    // failure tells which field the hash leaves out. A new field that takes part in equality needs
    // another copy here.
    std::vector<ConnectorDetailDisplayInput> changed(6, base);
    changed[0].connectorID = *ConnectorID::parse("outlook");
    changed[1].displayName = "Mail";
    changed[2].category = std::nullopt;
    changed[3].origin = Presentation::Origin::proxyOnly;
    changed[4].standing = Standing(State::available, Provenance::answered);
    changed[5].brandReference = CapabilityBrandReference{CapabilityBrandReference::Unknown{}};
    // Hashes of unequal values may collide by the rules of std::hash, so these inequalities are
    // checked for the chosen values and are no promise for every pair.
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(hashOf(changed[i]), hashOf(base)) << "field " << i;

    using F = ConnectorDetailFreshness;
    // Kind and date both count: the same kind with dates 1 and 2 differs, and so do two kinds that
    // share date 1.
    EXPECT_EQ(hashOf(F::verified(at(1))), hashOf(F::verified(at(1))));
    EXPECT_NE(hashOf(F::verified(at(1))), hashOf(F::verified(at(2))));
    EXPECT_NE(hashOf(F::verified(at(1))), hashOf(F::saved(at(1))));
    // A date left in a failed value must not reach the hash, because the date has no meaning for
    // that kind.
    EXPECT_EQ(hashOf(F{F::Kind::failed, at(5)}), hashOf(F::failed()));

    using G = ConnectorGrantObservation;
    EXPECT_NE(hashOf(G{G::Status::observedGranted, at(1)}),
              hashOf(G{G::Status::observedNotGranted, at(1)}));
    EXPECT_NE(hashOf(G{G::Status::observedGranted, at(1)}),
              hashOf(G{G::Status::observedGranted, at(2)}));
    // Swapping the two texts must change the hash. A symmetric mix, such as a plain xor of both
    // hashes, would give "a","b" and "b","a" the same result.
    EXPECT_NE(hashOf(ConnectorDetailField{"a", "b"}), hashOf(ConnectorDetailField{"b", "a"}));
    EXPECT_EQ(hashOf(ConnectorDetailField{"a", "b"}), hashOf(ConnectorDetailField{"a", "b"}));
}

TEST(ConnectorDetailCopy, DatesReadInTheLocaleWithAbbreviatedDateAndShortTime) {
    // 2026-12-18 09:51 UTC
    const Timestamp t(std::chrono::milliseconds(1797587460000));
    // Locale and zone are passed in, so the machine's own settings do not decide the result.
    const auto text = text::abbreviatedDateTime(t, "en_US", "UTC");
    // Only the date part and the time part are searched for. What joins them, and how morning is
    // marked, is left open.
    EXPECT_NE(text.find("Dec 18, 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("9:51"), std::string::npos) << text;
}

TEST(ConnectorSectionCopy, TheFirstMatchingNoticeWins) {
    // service, partial read, answer, message, loaded, lists empty, connect message
    const auto in = [](bool service, bool partial, Answer answer, bool message, bool loaded,
                       bool empty, bool connect) {
        // Five of the seven inputs are plain bools filled by position, so an argument in the wrong
        // place would still compile. The order must match the members of NoticeInputs.
        return ConnectorSectionCopy::NoticeInputs{service, partial, answer, message,
                                                  loaded,  empty,   connect};
    };
    // The rows run from the strongest notice to none, and several also meet a weaker condition to
    // prove the precedence. The second has a partial read and a retained answer, and the partial
    // read wins; the fifth has empty lists and a connect message, and the empty lists win.
    const struct {
        ConnectorSectionCopy::NoticeInputs in;
        std::optional<ConnectorSectionNotice> notice;
    } rows[] = {
        {in(false, true, Answer::unavailable(), false, false, false, false),
         ConnectorSectionNotice{
             "info.circle", "Connector service isn\u2019t configured for this workspace.", false}},
        {in(true, true, Answer::retained(at(4)), true, true, false, false),
         ConnectorSectionNotice{"exclamationmark.triangle",
                                "Some connector statuses couldn\u2019t be verified.", true}},
        {in(true, false, Answer::retained(at(4)), true, true, false, false),
         ConnectorSectionNotice{"clock", "Showing status last verified <4>.", true}},
        {in(true, false, Answer::failed(), true, true, false, false),
         ConnectorSectionNotice{"exclamationmark.triangle",
                                "Connector status couldn\u2019t be refreshed.", true}},
        {in(true, false, Answer::authoritative(), false, true, true, true),
         ConnectorSectionNotice{"info.circle", "No connectors are enabled for this workspace.",
                                false}},
        {in(true, false, Answer::authoritative(), false, true, false, true),
         ConnectorSectionNotice{"exclamationmark.triangle", "The connection couldn\u2019t start.",
                                false}},
        {in(true, false, Answer::authoritative(), false, true, false, false), std::nullopt},
    };
    // The formatter is used for the retained notice, where at(4) becomes "<4>". An empty optional
    // in the table means that no line is shown.
    for (const auto& row : rows)
        EXPECT_EQ(ConnectorSectionCopy::notice(row.in, fakeDate), row.notice);
}

TEST(ConnectorSectionCopy, OverflowRowsAndEmptyResults) {
    ConnectorGalleryPresentation::Group group{"files", "Files", {}};
    // Makes c0 to c5, exactly as many rows as a collapsed group shows, so the first check is the
    // boundary where nothing is hidden.
    for (int i = 0; i < 6; ++i)
        group.items.push_back(
            proxyItem("c" + std::to_string(i), {State::notSetUp, Provenance::notWired}));
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, false, "", std::nullopt), 6u);
    // The seventh item is the first one past the limit: the collapsed count stays at 6 while the
    // group holds 7.
    group.items.push_back(proxyItem("c6", {State::notSetUp, Provenance::notWired}));
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, false, "", std::nullopt), 6u);
    // The second argument opens the group and lifts the limit.
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, true, "", std::nullopt), 7u);
    // A query that is not blank after trimming lifts the limit too. No slug here contains "x" and
    // the count is still 7, so this function does not filter; it expects a group whose items are
    // already the wanted ones.
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, false, " x ", std::nullopt), 7u);
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, false, "  ", std::nullopt), 6u);
    // c6 is the row that the limit would hide. Naming its id opens the group so that this row can
    // be seen.
    EXPECT_EQ(ConnectorSectionCopy::visibleRowCount(group, false, "", ConnectorID::parse("c6")),
              7u);

    // At most two names are spelled out. A third one is replaced by "and more", and an empty list
    // falls back to a title without names.
    EXPECT_EQ(ConnectorSectionCopy::overflowTitle({}), "See more");
    EXPECT_EQ(ConnectorSectionCopy::overflowTitle({"A"}), "See A");
    EXPECT_EQ(ConnectorSectionCopy::overflowTitle({"A", "B"}), "See A and B");
    EXPECT_EQ(ConnectorSectionCopy::overflowTitle({"A", "B", "C"}), "See A, B, and more");
    EXPECT_EQ(ConnectorSectionCopy::overflowAccessibilityLabel("Files", 1),
              "Show 1 more Files connector");
    EXPECT_EQ(ConnectorSectionCopy::overflowAccessibilityLabel("Files", 3),
              "Show 3 more Files connectors");

    using Filter = ConnectorGalleryFilter;
    // The query is trimmed before it is quoted, so " zzz " appears as “zzz”. The title depends on
    // which of query and filter is in use, and the three checks below take one of them away, or
    // both.
    const auto both = ConnectorSectionCopy::noMatch(" zzz ", Filter::of(Catalog::Category::files));
    EXPECT_EQ(both.title, "No connectors match your search and filter");
    EXPECT_EQ(both.message,
              "Nothing in the current verified connector list matches \u201czzz\u201d within "
              "\u201cFiles\u201d. Search and filters apply to this workspace list only.");
    EXPECT_EQ(ConnectorSectionCopy::noMatch("zzz", Filter::all()).title,
              "No connectors match your search");
    EXPECT_EQ(ConnectorSectionCopy::noMatch("", Filter::all()).title, "No connectors to show");
    EXPECT_EQ(ConnectorSectionCopy::noMatch("", Filter::connected()).message,
              "The current verified connector list has no \u201cConnected\u201d matches. Change "
              "or clear the filter to see other verified connectors.");
}

TEST(ConnectorSectionCopy, FreshnessFollowsTheAnswer) {
    using F = ConnectorDetailFreshness;
    // The second argument is the time of the last verified read. A retained answer brings its own
    // date, so 2 is used and 9 is ignored.
    EXPECT_EQ(ConnectorSectionCopy::detailFreshness(Answer::retained(at(2)), at(9)),
              F::saved(at(2)));
    EXPECT_EQ(ConnectorSectionCopy::detailFreshness(Answer::authoritative(), at(9)),
              F::verified(at(9)));
    // An authoritative answer without a time cannot be called verified, so it reads as
    // unavailable.
    EXPECT_EQ(ConnectorSectionCopy::detailFreshness(Answer::authoritative(), std::nullopt),
              F::unavailable());
    // Failed and unanswered drop the time they are given, so an old date never makes them look
    // verified.
    EXPECT_EQ(ConnectorSectionCopy::detailFreshness(Answer::failed(), at(9)), F::failed());
    EXPECT_EQ(ConnectorSectionCopy::detailFreshness(Answer::unanswered(), at(9)), F::unavailable());
    // Shows that dates take part in equality, without which the checks above could not tell 2 from
    // 9.
    EXPECT_NE(F::saved(at(1)), F::saved(at(2)));
}

}  // namespace
}  // namespace velnor
