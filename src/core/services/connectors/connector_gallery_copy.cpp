/*
 * Turns gallery items, standings and the proxy's answer into the words and icons the connectors
 * page shows. Row text starts from an item's standing, inspector text from a
 * ConnectorDetailDisplayInput that `from` builds out of an item, and section text from the page's
 * flags, query and filter. The functions keep no state between calls, so the same arguments give
 * the same wording as long as the date formatter does too. Dates go through the formatter passed
 * in, which leaves locale-dependent output in the caller's hands. Where several conditions can
 * hold at once, the order of the tests decides which text wins.
 */
#include "core/services/connectors/connector_gallery_copy.h"

#include "core/platform/text/date_time_format.h"
#include "core/platform/text/text.h"
#include "core/services/release/feature_state.h"

namespace velnor {

namespace {

using Item = ConnectorGalleryPresentation::Item;
using State = ConnectorCatalog::ConnectorState;
using Provenance = ConnectorCatalog::ConnectorProvenance;
using AnswerKind = ConnectorGalleryAnswer::Kind;

// Availability and next step of a standing that is not usable.
AvailabilityReason unusableReason(Provenance provenance) {
    // Two-way split: every provenance other than notWired, including an answered standing that can
    // be neither used nor connected, counts as a provider that is not configured.
    return provenance == Provenance::notWired ? AvailabilityReason::notLaunched
                                              : AvailabilityReason::providerNotConfigured;
}

// The period comes from the separator, so `a` is expected without one of its own: "One" and "Two."
// give "One. Two."
std::string joined(std::string_view a, std::string_view b) {
    std::string result(a);
    result += ". ";
    result += b;
    return result;
}

}  // namespace

// The lambda captures nothing, so the formatter can be kept for any length of time without a
// dangling reference.
ConnectorDateFormatter defaultConnectorDateFormatter() {
    return [](Timestamp at) { return text::abbreviatedDateTime(at); };
}

// ---- row -----------------------------------------------------------------------------------

ConnectorRowCopy::DisplayStanding ConnectorRowCopy::displayStanding(const Item& item) {
    // Connected is tested first, so isConnectEnabled() matters only for a standing that is not
    // connected yet.
    if (item.standing.state() == State::connected)
        return DisplayStanding::connected;
    return item.standing.isConnectEnabled() ? DisplayStanding::connectable
                                            : DisplayStanding::unavailable;
}

// The unavailable case leaves the switch for the final return. With no default label, compilers
// that check enum switches can point here when a standing is added.
std::string_view ConnectorRowCopy::stateWord(DisplayStanding standing) {
    switch (standing) {
        case DisplayStanding::connected:
            return "Connected";
        case DisplayStanding::connectable:
            return "Available";
        case DisplayStanding::unavailable:
            break;
    }
    return "Unavailable";
}

// Tests run from the best standing to the worst and the first hit wins. The answer affects the
// wording only for an unreachable provider, and only when its kind is retained or failed.
std::string_view ConnectorRowCopy::standingSentence(const Item& item,
                                                    const ConnectorGalleryAnswer& answer) {
    if (item.standing.state() == State::connected)
        return "Connected through the Velnor proxy for this workspace.";
    if (item.standing.isConnectEnabled())
        return "Connects through the Velnor proxy \u2014 approve in your browser.";
    if (item.standing.provenance() == Provenance::notWired)
        return "Not currently supported by Velnor.";
    // A failed refresh is a passing failure, not a configuration fault.
    if (item.standing.provenance() == Provenance::unreachable &&
        (answer.kind == AnswerKind::retained || answer.kind == AnswerKind::failed))
        return uncheckedSentence;
    // Also reached by an unreachable provider when the answer is unanswered, authoritative or
    // unavailable, and by an answered standing that is neither connected nor connectable.
    return "Connector service isn\u2019t configured.";
}

std::string ConnectorRowCopy::accessibilityHint(const Item& item,
                                                const ConnectorGalleryAnswer& answer) {
    // A usable row speaks the same sentence it shows; any other row speaks the reason's headline
    // followed by its next step.
    if (item.standing.state() == State::connected || item.standing.isConnectEnabled())
        return std::string(standingSentence(item, answer));
    const auto reason = unusableReason(item.standing.provenance());
    return joined(headline(reason), nextStep(reason));
}

// Goes through displayStanding, so the spoken word follows the same three-way choice as the row:
// "Files, Available" for a connectable item named Files.
std::string ConnectorRowCopy::accessibilityLabel(const Item& item) {
    return item.displayName + ", " + std::string(stateWord(displayStanding(item)));
}

// Exact, case-sensitive search of the catalogue. An id it does not hold, as with proxy-only items,
// falls through to the generic link symbol.
std::string_view ConnectorRowCopy::fallbackSystemImage(std::string_view id) {
    for (const auto& entry : ConnectorCatalog::all())
        if (entry.id == id)
            return entry.systemImageName;
    return "link";
}

std::string ConnectorRowCopy::connectHelp(std::string_view displayName) {
    return "Open the " + std::string(displayName) + " authorization in your browser";
}

// ---- inspector -----------------------------------------------------------------------------

std::string ConnectorDetailFreshness::displayText(const ConnectorDateFormatter& format) const {
    // `at` is read and the formatter called only for verified and saved, so the other kinds need
    // no meaningful date.
    switch (kind) {
        case Kind::verified:
            return "Verified " + format(at);
        case Kind::saved:
            return "Saved " + format(at);
        case Kind::unavailable:
            return "Unavailable";
        case Kind::failed:
            break;
    }
    return "Failed";
}

std::size_t ConnectorDetailDisplayInput::hashValue() const {
    Hasher hasher;
    hasher.combine(connectorID.rawValue()).combine(displayName);
    // The presence flag goes in ahead of the value, so a missing category feeds 0 and a present
    // one feeds 1 and then its raw value. Without it, the following origin could stand where a
    // category would.
    hasher.combine(category.has_value() ? 1 : 0);
    if (category)
        hasher.combine(ConnectorCatalog::rawValue(*category));
    return hasher.combine(ConnectorGalleryPresentation::rawValue(origin))
        .combine(ConnectorCatalog::rawValue(standing.state()))
        .combine(ConnectorCatalog::rawValue(standing.provenance()))
        .combine(brandReference)
        .value();
}

// Yields nothing when the item's id does not parse as a ConnectorID, so callers must handle an
// item that has no inspector input. The aggregate is filled by position: reordering the struct's
// fields means reordering this list.
std::optional<ConnectorDetailDisplayInput> ConnectorDetailDisplayInput::from(const Item& item) {
    auto id = ConnectorID::parse(item.id);
    if (!id)
        return std::nullopt;
    return ConnectorDetailDisplayInput{*id,         item.displayName, item.category,
                                       item.origin, item.standing,    item.brandReference};
}

std::string_view ConnectorDetailDisplayInput::categoryText() const {
    return category ? ConnectorCatalog::title(*category) : "Not in the catalog";
}

std::string_view ConnectorDetailDisplayInput::standingWord() const {
    return standing.accessibilityWord();
}

std::vector<ConnectorDetailField> ConnectorDetailCopy::fields(
    const ConnectorDetailDisplayInput& input, const ConnectorDetailFreshness& freshness,
    const std::optional<ConnectorGrantObservation>& grant, const ConnectorDateFormatter& format) {
    // Rows are appended in display order. An answered standing without a grant gives 5 + 1 + 1 = 7
    // rows; an unanswered provenance with a grant gives 5 + 2 + 1 + 2 = 10.
    const auto provenance = input.standing.provenance();
    std::vector<ConnectorDetailField> rows{
        {"Canonical ID", input.connectorID.rawValue()},
        {"Category", std::string(input.categoryText())},
        {"Identity origin",
         input.origin == ConnectorGalleryPresentation::Origin::catalog ? "Catalog" : "Proxy-only"},
        {"Standing", std::string(input.standingWord())},
        {"Standing provenance",
         provenance == Provenance::answered   ? "Answered by the configured provider."
         : provenance == Provenance::notWired ? "No connection path exists in this build."
                                              : "The provider could not be reached."},
    };
    // Availability and next step explain why the provider gave no answer, so an answered standing
    // leaves both out, even if it is not connected.
    if (provenance != Provenance::answered) {
        const auto reason = unusableReason(provenance);
        rows.push_back({"Availability", std::string(headline(reason))});
        rows.push_back({"Next step", std::string(nextStep(reason))});
    }
    rows.push_back({"Freshness", freshness.displayText(format)});
    // No observation at all is kept apart from an observed refusal, and only a real observation
    // has a date to show.
    if (!grant) {
        rows.push_back({"Grant observation", "Unavailable"});
    } else {
        rows.push_back({"Grant observation",
                        grant->status == ConnectorGrantObservation::Status::observedGranted
                            ? "Observed granted"
                            : "Observed not granted"});
        rows.push_back({"Grant observation verified", format(grant->verifiedAt)});
    }
    return rows;
}

// The id is spoken as well as the name, so two connectors sharing a display name can still be told
// apart.
std::string ConnectorDetailCopy::closeAccessibilityLabel(const ConnectorDetailDisplayInput& input) {
    return "Close " + input.displayName + " details for " + input.connectorID.rawValue();
}

// ---- section -------------------------------------------------------------------------------

std::optional<ConnectorSectionNotice> ConnectorSectionCopy::notice(
    const NoticeInputs& in, const ConnectorDateFormatter& format) {
    // At most one notice is shown and the first match wins, so moving a test changes what users
    // see. A partial read during a retained answer, for example, shows the partial-read text and
    // not the date.
    if (!in.hasService)
        return ConnectorSectionNotice{
            "info.circle", "Connector service isn\u2019t configured for this workspace.", false};
    if (in.hasPartialRead)
        return ConnectorSectionNotice{"exclamationmark.triangle",
                                      "Some connector statuses couldn\u2019t be verified.", true};
    if (in.answer.kind == AnswerKind::retained)
        return ConnectorSectionNotice{
            "clock", "Showing status last verified " + format(in.answer.verifiedAt) + ".", true};
    if (in.hasMessage)
        return ConnectorSectionNotice{"exclamationmark.triangle",
                                      "Connector status couldn\u2019t be refreshed.", true};
    // Empty lists count only once loading has finished; otherwise a page still waiting would claim
    // that nothing is enabled.
    if (in.hasLoaded && in.listsEmpty)
        return ConnectorSectionNotice{"info.circle",
                                      "No connectors are enabled for this workspace.", false};
    if (in.hasConnectMessage)
        return ConnectorSectionNotice{"exclamationmark.triangle",
                                      "The connection couldn\u2019t start.", false};
    return std::nullopt;
}

// A group is shown whole when it is expanded, when a search is typed or when it holds the selected
// connector, which must not vanish behind the overflow row.
std::size_t ConnectorSectionCopy::visibleRowCount(const ConnectorGalleryPresentation::Group& group,
                                                  bool expanded, std::string_view query,
                                                  const std::optional<ConnectorID>& selected) {
    const std::size_t all = group.items.size();
    // Trimming makes a query of only spaces count as no search, so it does not open the group.
    if (expanded || !text::trimmed(query).empty())
        return all;
    if (selected)
        for (const auto& item : group.items)
            if (item.id == selected->rawValue())
                return all;
    // The smaller of the two counts: a group of exactly collapsedRowCount rows shows them all, and
    // one more row leaves one hidden.
    return all < collapsedRowCount + 1 ? all : collapsedRowCount;
}

// Names at most two hidden connectors, in the order given. Alpha, Beta and Gamma give "See Alpha,
// Beta, and more"; an empty list gets the generic title without indexing into it.
std::string ConnectorSectionCopy::overflowTitle(const std::vector<std::string>& hiddenNames) {
    switch (hiddenNames.size()) {
        case 0:
            return "See more";
        case 1:
            return "See " + hiddenNames[0];
        case 2:
            return "See " + hiddenNames[0] + " and " + hiddenNames[1];
        default:
            return "See " + hiddenNames[0] + ", " + hiddenNames[1] + ", and more";
    }
}

std::string ConnectorSectionCopy::overflowAccessibilityLabel(std::string_view sectionTitle,
                                                             std::size_t hiddenCount) {
    // Only a count of 1 takes the singular: "Show 1 more Files connector", but "Show 0 more Files
    // connectors".
    return "Show " + std::to_string(hiddenCount) + " more " + std::string(sectionTitle) + " " +
           (hiddenCount == 1 ? "connector" : "connectors");
}

ConnectorSectionCopy::NoMatch ConnectorSectionCopy::noMatch(std::string_view query,
                                                            const ConnectorGalleryFilter& filter) {
    const std::string q = text::trimmed(query);
    const bool all = filter.kind == ConnectorGalleryFilter::Kind::all;
    const std::string f(filter.title());
    // The combined case must come first, because the next test looks only at the query and would
    // drop the filter from the message.
    if (!q.empty() && !all)
        return {"No connectors match your search and filter",
                "Nothing in the current verified connector list matches \u201c" + q +
                    "\u201d within \u201c" + f +
                    "\u201d. Search and filters apply to this workspace list only."};
    if (!q.empty())
        return {"No connectors match your search",
                "Nothing in the current verified connector list matches \u201c" + q +
                    "\u201d. Search checks this workspace list only."};
    if (all)
        return {"No connectors to show",
                "The current verified connector list is empty. This does not make a claim about "
                "connectors outside this workspace answer."};
    // Only an empty query with a narrowing filter gets here, so the text can name the filter
    // alone.
    return {"No connectors match this filter",
            "The current verified connector list has no \u201c" + f +
                "\u201d matches. Change or clear the filter to see other verified connectors."};
}

ConnectorDetailFreshness ConnectorSectionCopy::detailFreshness(
    const ConnectorGalleryAnswer& answer, std::optional<Timestamp> lastVerifiedAt) {
    switch (answer.kind) {
        // A retained answer carries its own date, so lastVerifiedAt is ignored here. An
        // authoritative answer carries none and relies on that argument, reading as unavailable
        // when it is missing.
        case AnswerKind::retained:
            return ConnectorDetailFreshness::saved(answer.verifiedAt);
        case AnswerKind::authoritative:
            return lastVerifiedAt ? ConnectorDetailFreshness::verified(*lastVerifiedAt)
                                  : ConnectorDetailFreshness::unavailable();
        case AnswerKind::failed:
            return ConnectorDetailFreshness::failed();
        case AnswerKind::unanswered:
        case AnswerKind::unavailable:
            break;
    }
    return ConnectorDetailFreshness::unavailable();
}

}  // namespace velnor
