/*
 * Carries one keyboard-focus step from the views to the reducer and back as comparable, hashable
 * values. A view sends a SecondaryNavigationCommand with a route fence and a
 * SecondaryCommandContext; the answer is a SecondaryCommandReduction with the next focus state, an
 * outcome and separate intents for focus, announcement and presentation. Work that spans several
 * commands lives in SecondaryNavigationFocusState: a focus move waiting for content, the settings
 * hand-off and the token of a filtered route. Many factories fill fields by position and hashValue
 * lists them by hand, so a changed field list has to be carried through both.
 */
#pragma once

// The vocabulary of the keyboard-focus layer of the secondary pane: what can hold focus, what the
// views report about candidates, what lies over the pane, row activation, content readiness,
// selection events, the settings hand-off, filtered routes, the focus state, and the commands,
// intents and outcomes the focus reducer exchanges with the views. Plain values only.
//
// Records with a `kind` and optional fields are built only through their named factories, which
// set exactly the fields of their case, so member-wise equality is equality by case and payload.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/navigation/reduction_outcome.h"
#include "core/navigation/secondary_navigation_reducer.h"
#include "core/navigation/stable_selection.h"

namespace velnor {

// ---- rows, surfaces and focus targets -----------------------------------------------------

struct SecondaryRowIdentity {
    // Both agent kinds carry an AgentInstallationID, so kind alone separates them: for one id,
    // agentInstallation(id) and agentUsageSummary(id) are unequal. Code that accepts either should
    // ask isAgentRow.
    enum class Kind { agentInstallation, agentUsageSummary, connector, extensionSelection };
    // The default pairs agentInstallation with an empty agentID, a combination that comes from no
    // factory. Test the optional before reading it on a row that may be default-built.
    Kind kind = Kind::agentInstallation;
    std::optional<AgentInstallationID> agentID;   // the two agent rows
    std::optional<ConnectorID> connectorID;       // connector
    std::optional<ExtensionSelection> extension;  // extensionSelection

    static SecondaryRowIdentity agentInstallation(AgentInstallationID id) {
        return {Kind::agentInstallation, id, std::nullopt, std::nullopt};
    }
    static SecondaryRowIdentity agentUsageSummary(AgentInstallationID id) {
        return {Kind::agentUsageSummary, id, std::nullopt, std::nullopt};
    }
    static SecondaryRowIdentity connector(ConnectorID id) {
        return {Kind::connector, std::nullopt, std::move(id), std::nullopt};
    }
    static SecondaryRowIdentity extensionSelection(ExtensionSelection s) {
        return {Kind::extensionSelection, std::nullopt, std::nullopt, std::move(s)};
    }
    bool isAgentRow() const {
        // True for exactly the kinds whose factories fill agentID. A further agent kind has to be
        // added here by hand.
        return kind == Kind::agentInstallation || kind == Kind::agentUsageSummary;
    }
    std::size_t hashValue() const {
        // Equality is defaulted and picks up a new field by itself; this list does not. A field
        // left out keeps equal values hashing equally, as hashing requires, but values that differ
        // only in that field then collide.
        return Hasher()
            .combine(kind)
            .combine(agentID)
            .combine(connectorID)
            .combine(extension)
            .value();
    }
    bool operator==(const SecondaryRowIdentity&) const = default;
};

// With a single enumerator, an optional of this type tells only present from absent; any two
// present values are equal.
enum class SecondarySettingsDestination { connectors };

// A surface that can own a heading or a main list.
struct SecondaryFocusSurface {
    enum class Kind { primary, agentPassport, agentUsage, connectors, extensions, settings };
    // Unlike the default row identity, the default surface is a complete value: it equals
    // connectors(), which needs no payload.
    Kind kind = Kind::connectors;
    std::optional<SecondaryPrimaryDestination> primaryDestination;
    std::optional<AgentInstallationID> agentID;
    std::optional<ExtensionsTab> tab;
    std::optional<SecondarySettingsDestination> settingsDestination;

    static SecondaryFocusSurface primary(SecondaryPrimaryDestination p) {
        // The braces fill kind, primaryDestination, agentID, tab and settingsDestination by
        // position, and an empty {} fits whichever optional stands there. A field added last stays
        // empty in these factories without an edit; one inserted in the middle shifts the values
        // after it.
        return {Kind::primary, std::move(p), {}, {}, {}};
    }
    static SecondaryFocusSurface agentPassport(AgentInstallationID id) {
        return {Kind::agentPassport, {}, id, {}, {}};
    }
    static SecondaryFocusSurface agentUsage(AgentInstallationID id) {
        return {Kind::agentUsage, {}, id, {}, {}};
    }
    static SecondaryFocusSurface connectors() { return {Kind::connectors, {}, {}, {}, {}}; }
    static SecondaryFocusSurface extensions(ExtensionsTab tab) {
        return {Kind::extensions, {}, {}, tab, {}};
    }
    static SecondaryFocusSurface settings(SecondarySettingsDestination d) {
        return {Kind::settings, {}, {}, {}, d};
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(primaryDestination)
            .combine(agentID)
            .combine(tab)
            .combine(settingsDestination)
            .value();
    }
    bool operator==(const SecondaryFocusSurface&) const = default;
};

// The local search field of a list: the connectors list's, or the extensions page's on a tab.
struct SecondarySearchRoot {
    std::optional<ExtensionsTab> extensionsTab;  // absent: the connectors list

    // The connectors root is the empty optional, not a tab of its own. Roots for two different
    // tabs are unequal, so a request for the search field of one tab does not match the field of
    // another.
    static SecondarySearchRoot connectors() { return {std::nullopt}; }
    static SecondarySearchRoot extensions(ExtensionsTab tab) { return {tab}; }
    std::size_t hashValue() const { return Hasher().combine(extensionsTab).value(); }
    bool operator==(const SecondarySearchRoot&) const = default;
};

enum class SecondaryPrimaryRailControl { agents, files, channels };

// What a focus request points at.
struct SecondaryFocusAnchor {
    // Each kind uses one of the optionals. Heading and primaryList share surface, so the heading
    // and the main list of the same surface differ by kind alone, and reading surface without kind
    // cannot tell which is meant.
    enum class Kind { control, row, heading, primaryList, search, rail };
    // The default is a control anchor without a controlID, which no factory returns; it names
    // nothing that could take focus.
    Kind kind = Kind::control;
    std::optional<SecondaryFocusControlID> controlID;
    std::optional<SecondaryRowIdentity> row;
    std::optional<SecondaryFocusSurface> surface;  // heading and primaryList
    std::optional<SecondarySearchRoot> searchRoot;
    std::optional<SecondaryPrimaryRailControl> rail;

    static SecondaryFocusAnchor control(SecondaryFocusControlID id) {
        return {Kind::control, std::move(id), {}, {}, {}, {}};
    }
    // This factory and forRail cannot simply be called row and rail: the struct has data members
    // with those names, and C++ does not let a member function share one.
    static SecondaryFocusAnchor forRow(SecondaryRowIdentity row) {
        return {Kind::row, {}, std::move(row), {}, {}, {}};
    }
    static SecondaryFocusAnchor heading(SecondaryFocusSurface s) {
        return {Kind::heading, {}, {}, std::move(s), {}, {}};
    }
    static SecondaryFocusAnchor primaryList(SecondaryFocusSurface s) {
        return {Kind::primaryList, {}, {}, std::move(s), {}, {}};
    }
    static SecondaryFocusAnchor search(SecondarySearchRoot root) {
        return {Kind::search, {}, {}, {}, root, {}};
    }
    static SecondaryFocusAnchor forRail(SecondaryPrimaryRailControl control) {
        return {Kind::rail, {}, {}, {}, {}, control};
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(controlID)
            .combine(row)
            .combine(surface)
            .combine(searchRoot)
            .combine(rail)
            .value();
    }
    bool operator==(const SecondaryFocusAnchor&) const = default;
};

// Ties an anchor to the route snapshot it was made for. Equality covers both parts, so the same
// anchor under a different fence is a different request; comparing anchors alone would miss that
// the route has moved on.
struct SecondaryFocusRequest {
    SecondaryNavigationFence fence;
    SecondaryFocusAnchor anchor;
    std::size_t hashValue() const { return Hasher().combine(fence).combine(anchor).value(); }
    bool operator==(const SecondaryFocusRequest&) const = default;
};

// Only enabled passes isEnabled. The other four fail it alike and matter just to code that reads
// availability itself.
enum class SecondaryFocusCandidateAvailability { enabled, disabled, hidden, filtered, removed };

struct SecondaryFocusCandidate {
    SecondaryFocusAnchor anchor;
    // Starts as enabled, so a candidate given only an anchor counts as usable. A view has to set
    // this explicitly for a target that is disabled, hidden, filtered or removed.
    SecondaryFocusCandidateAvailability availability = SecondaryFocusCandidateAvailability::enabled;
    bool isEnabled() const { return availability == SecondaryFocusCandidateAvailability::enabled; }
    std::size_t hashValue() const { return Hasher().combine(anchor).combine(availability).value(); }
    bool operator==(const SecondaryFocusCandidate&) const = default;
};

// The candidates a view offers with every command, for the reducer's fallback chain.
struct SecondaryFocusFallback {
    SecondaryNavigationFence fence;  // the route fence of the view's snapshot
    // An empty slot means the view offers no such target. That differs from a candidate that is
    // present but disabled or hidden, so test both the optional and isEnabled before using one.
    std::optional<SecondaryFocusCandidate> opener;
    std::optional<SecondaryFocusCandidate> row;
    std::optional<SecondaryFocusCandidate> surfaceDefault;
    std::optional<SecondaryFocusCandidate> rail;
    std::optional<SecondaryFocusCandidate> search;
    std::optional<SecondaryFocusCandidate> retry;
    std::size_t hashValue() const {
        return Hasher()
            .combine(fence)
            .combine(opener)
            .combine(row)
            .combine(surfaceDefault)
            .combine(rail)
            .combine(search)
            .combine(retry)
            .value();
    }
    bool operator==(const SecondaryFocusFallback&) const = default;
};

// ---- what lies over the pane ----------------------------------------------------------------

enum class SecondaryDismissibleLayer { menu, popover, cancellableConfirmation };

struct SecondaryTopLayer {
    // Only dismissible has a payload, and its factory fills layer and initiatingControlID
    // together. Check kind before reading either of them.
    enum class Kind { none, dismissible, irreversibleConfirmation, modalWorkflow, settings };
    Kind kind = Kind::none;
    std::optional<SecondaryDismissibleLayer> layer;              // dismissible
    std::optional<SecondaryFocusControlID> initiatingControlID;  // dismissible

    static SecondaryTopLayer none() { return {}; }
    static SecondaryTopLayer dismissible(SecondaryDismissibleLayer layer,
                                         SecondaryFocusControlID initiatingControlID) {
        return {Kind::dismissible, layer, std::move(initiatingControlID)};
    }
    // For the kinds without a payload. Passing dismissible here gives a layer with no type and no
    // initiating control, which is unequal to anything dismissible() builds.
    static SecondaryTopLayer of(Kind kind) { return {kind, std::nullopt, std::nullopt}; }
    std::size_t hashValue() const {
        return Hasher().combine(kind).combine(layer).combine(initiatingControlID).value();
    }
    bool operator==(const SecondaryTopLayer&) const = default;
};

// ---- row activation and content readiness ---------------------------------------------------

enum class SecondaryRowActivationTrigger { enter, space };

struct SecondaryRowActivation {
    enum class Kind {
        openPassport,
        showUsage,
        selectConnector,
        selectExtension,
        invokeDominantAction
    };
    // A default-built activation is a selectConnector without a connectorID, which the factory
    // does not produce.
    Kind kind = Kind::selectConnector;
    std::optional<AgentInstallationID> agentID;                // openPassport, showUsage
    std::optional<AgentPassportTab> tab;                       // openPassport
    std::optional<SecondaryPrimaryDestination> primaryOrigin;  // openPassport
    std::optional<SecondaryFocusControlID> controlID;          // openPassport's opener; dominant
    std::optional<AgentUsageRange> range;                      // showUsage
    std::optional<ConnectorID> connectorID;                    // selectConnector
    std::optional<ExtensionSelection> extension;               // selectExtension
    std::optional<SecondaryRowIdentity> row;                   // invokeDominantAction
    std::optional<SecondaryFocusCandidateAvailability> availability;  // invokeDominantAction

    static SecondaryRowActivation openPassport(AgentInstallationID id, AgentPassportTab tab,
                                               SecondaryPrimaryDestination origin,
                                               SecondaryFocusControlID opener) {
        // The factories of this type assign by field name, not by position, so its fields can be
        // reordered without touching them. Fields that are not assigned stay empty, which keeps
        // equality and hashing to the payload of the case.
        SecondaryRowActivation a;
        a.kind = Kind::openPassport;
        a.agentID = id;
        a.tab = tab;
        // The origin is required here although the field is optional, so an openPassport built by
        // this factory has an agent, a tab, an origin and an opener.
        a.primaryOrigin = std::move(origin);
        a.controlID = std::move(opener);
        return a;
    }
    static SecondaryRowActivation showUsage(AgentInstallationID id, AgentUsageRange range) {
        SecondaryRowActivation a;
        a.kind = Kind::showUsage;
        a.agentID = id;
        a.range = range;
        return a;
    }
    static SecondaryRowActivation selectConnector(ConnectorID id) {
        SecondaryRowActivation a;
        a.kind = Kind::selectConnector;
        a.connectorID = std::move(id);
        return a;
    }
    static SecondaryRowActivation selectExtension(ExtensionSelection s) {
        SecondaryRowActivation a;
        a.kind = Kind::selectExtension;
        a.extension = std::move(s);
        return a;
    }
    static SecondaryRowActivation invokeDominantAction(SecondaryRowIdentity row,
                                                       SecondaryFocusControlID controlID,
                                                       SecondaryFocusCandidateAvailability v) {
        SecondaryRowActivation a;
        a.kind = Kind::invokeDominantAction;
        a.row = std::move(row);
        a.controlID = std::move(controlID);
        // Stored apart from ActivateFocusedRow::availability, which travels next to the
        // activation. The two can differ, for instance enabled on the command and disabled here,
        // so one must not be read in place of the other.
        a.availability = v;
        return a;
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(agentID)
            .combine(tab)
            .combine(primaryOrigin)
            .combine(controlID)
            .combine(range)
            .combine(connectorID)
            .combine(extension)
            .combine(row)
            .combine(availability)
            .value();
    }
    bool operator==(const SecondaryRowActivation&) const = default;
};

// Links a request for content to the later report about it. ActivateFocusedRow and
// HandoffToSettings bring an id in, SecondaryPendingFocusTransfer keeps one, and ContentReady and
// ContentFailed name one. Reusing an id for a second request would make a late report for the
// first look like a report for the second.
struct SecondaryFocusReadinessID {
    Uuid rawValue;
    std::size_t hashValue() const { return Hasher().combine(rawValue).value(); }
    bool operator==(const SecondaryFocusReadinessID&) const = default;
};

struct SecondaryReadyContent {
    enum class Kind { agentPassport, connector, extensionSelection, settings };
    // The default is a connector without a connectorID, so a default-built value describes no real
    // content.
    Kind kind = Kind::connector;
    std::optional<AgentInstallationID> agentID;
    std::optional<AgentPassportPage> page;
    std::optional<ConnectorID> connectorID;
    std::optional<ExtensionSelection> extension;
    std::optional<SecondarySettingsDestination> settingsDestination;

    // The page counts as well as the agent: content for two pages of the same agent is unequal, so
    // readiness of one page does not stand for readiness of the other.
    static SecondaryReadyContent agentPassport(AgentInstallationID id, AgentPassportPage page) {
        return {Kind::agentPassport, id, page, {}, {}, {}};
    }
    static SecondaryReadyContent connector(ConnectorID id) {
        return {Kind::connector, {}, {}, std::move(id), {}, {}};
    }
    static SecondaryReadyContent extensionSelection(ExtensionSelection s) {
        return {Kind::extensionSelection, {}, {}, {}, std::move(s), {}};
    }
    static SecondaryReadyContent settings(SecondarySettingsDestination d) {
        return {Kind::settings, {}, {}, {}, {}, d};
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(agentID)
            .combine(page)
            .combine(connectorID)
            .combine(extension)
            .combine(settingsDestination)
            .value();
    }
    bool operator==(const SecondaryReadyContent&) const = default;
};

// ---- intents --------------------------------------------------------------------------------

struct SecondaryFocusIntent {
    // None, preserveCurrent and clear all leave request empty, so only kind separates them.
    // Testing the optional alone would confuse "do nothing" with "drop the focus".
    enum class Kind { none, preserveCurrent, request, clear };
    Kind kind = Kind::none;
    std::optional<SecondaryFocusRequest> request;

    static SecondaryFocusIntent none() { return {}; }
    static SecondaryFocusIntent preserveCurrent() { return {Kind::preserveCurrent, {}}; }
    // Cannot be named after its kind, because request is already a data member. Together with
    // requestOrClear it is the way to fill that member.
    static SecondaryFocusIntent requesting(SecondaryFocusRequest r) {
        return {Kind::request, std::move(r)};
    }
    static SecondaryFocusIntent clear() { return {Kind::clear, {}}; }
    // request of `r`, or clear when nothing qualified.
    static SecondaryFocusIntent requestOrClear(const std::optional<SecondaryFocusRequest>& r) {
        // The result is either request or clear, not none or preserveCurrent. A caller that wants
        // the present focus kept when no candidate was found must handle the empty case before
        // calling this.
        return r ? requesting(*r) : clear();
    }
    std::size_t hashValue() const { return Hasher().combine(kind).combine(request).value(); }
    bool operator==(const SecondaryFocusIntent&) const = default;
};

enum class SecondaryFocusTransitionPolicy { standard, nonMotion };

// Where Back leads from what is shown, as spoken to the user.
struct SecondaryBackDestination {
    enum class Kind { passport, connectors, extensions, primary, secondary };
    Kind kind = Kind::connectors;
    // The passport's tab. The extensions tab has its own type and its own field, extensionsTab, so
    // the two cannot be mixed up without a compile error.
    std::optional<AgentPassportTab> tab;
    std::optional<ExtensionsTab> extensionsTab;
    std::optional<SecondaryPrimaryDestination> primaryDestination;
    std::optional<SecondaryFocusSurface> surface;

    static SecondaryBackDestination passport(AgentPassportTab t) {
        return {Kind::passport, t, {}, {}, {}};
    }
    static SecondaryBackDestination connectors() { return {Kind::connectors, {}, {}, {}, {}}; }
    static SecondaryBackDestination extensions(ExtensionsTab t) {
        return {Kind::extensions, {}, t, {}, {}};
    }
    static SecondaryBackDestination primary(SecondaryPrimaryDestination p) {
        return {Kind::primary, {}, {}, std::move(p), {}};
    }
    // Wraps a whole surface, and the wrapping shows in equality:
    // secondary(SecondaryFocusSurface::connectors()) is not equal to connectors(), since both kind
    // and surface differ. Choose one form for a given place before comparing destinations.
    static SecondaryBackDestination secondary(SecondaryFocusSurface s) {
        return {Kind::secondary, {}, {}, {}, std::move(s)};
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(tab)
            .combine(extensionsTab)
            .combine(primaryDestination)
            .combine(surface)
            .value();
    }
    bool operator==(const SecondaryBackDestination&) const = default;
};

// The same type comes in with ContentFailed and goes out in a terminalFailure announcement, so a
// reason can pass through without being translated.
enum class SecondaryTerminalFailureReason { unavailable, forbidden, offline, failed };

// Reaches the reducer through SecondarySettingsReturnValidation::invalid, so the caller picks the
// value. The settingsReturnUnavailable announcement carries the same type, which lets the user
// hear the reason the caller gave.
enum class SecondarySettingsReturnFailure {
    membershipRevoked,
    routeChanged,
    destinationUnavailable,
    selectionRemoved,
    selectionRevoked,
    selectionQuarantined,
    incompatibleWithMountedWorkspace,
    noLongerVisibleToPrincipal
};

struct SecondaryAnnouncementIntent {
    // None is the one kind without a payload. The other kinds need at least one field filled, so
    // use the factory of the kind rather than setting kind by hand.
    enum class Kind {
        none,
        destination,
        selection,
        backDestination,
        selectionFiltered,
        selectionRestored,
        selectionInvalidated,
        terminalFailure,
        settingsOpened,
        settingsReturned,
        settingsReturnUnavailable
    };
    Kind kind = Kind::none;
    std::optional<SecondaryFocusSurface> surface;                 // destination
    std::optional<SecondaryRowIdentity> row;                      // selection*, selection
    std::optional<SecondaryBackDestination> backDestination;      // destination (optional), ...
    std::optional<StableSelectionInvalidationReason> reason;      // selectionInvalidated
    std::optional<SecondaryTerminalFailureReason> failure;        // terminalFailure
    std::optional<SecondarySettingsDestination> settings;         // settings*
    std::optional<SecondaryDestination> restoredDestination;      // settingsReturned
    std::optional<SecondarySettingsReturnFailure> returnFailure;  // settingsReturnUnavailable

    static SecondaryAnnouncementIntent none() { return {}; }
    static SecondaryAnnouncementIntent destination(SecondaryFocusSurface s,
                                                   std::optional<SecondaryBackDestination> back) {
        SecondaryAnnouncementIntent a;
        // Back may be empty here, and the surface is then announced without saying where Back
        // leads. The selection, wentBackTo and settingsReturned factories take the back
        // destination as a required argument instead.
        a.kind = Kind::destination;
        a.surface = std::move(s);
        a.backDestination = std::move(back);
        return a;
    }
    static SecondaryAnnouncementIntent selection(SecondaryRowIdentity row,
                                                 SecondaryBackDestination back) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::selection;
        a.row = std::move(row);
        a.backDestination = std::move(back);
        return a;
    }
    // Differs in name from its kind, backDestination, because that name belongs to a data member.
    // It sets no surface or row: the announcement is about the place reached by going back.
    static SecondaryAnnouncementIntent wentBackTo(SecondaryBackDestination back) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::backDestination;
        a.backDestination = std::move(back);
        return a;
    }
    // Shared builder for the kinds whose whole payload is a row, selectionFiltered and
    // selectionRestored. Passing selection or selectionInvalidated would leave backDestination or
    // reason empty, which is why those have factories of their own.
    static SecondaryAnnouncementIntent ofRow(Kind kind, SecondaryRowIdentity row) {
        SecondaryAnnouncementIntent a;
        a.kind = kind;
        a.row = std::move(row);
        return a;
    }
    static SecondaryAnnouncementIntent selectionInvalidated(SecondaryRowIdentity row,
                                                            StableSelectionInvalidationReason r) {
        // Builds on ofRow and then adds the reason, so an invalidation made here has both.
        SecondaryAnnouncementIntent a = ofRow(Kind::selectionInvalidated, std::move(row));
        a.reason = r;
        return a;
    }
    static SecondaryAnnouncementIntent terminalFailure(SecondaryTerminalFailureReason r) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::terminalFailure;
        a.failure = r;
        return a;
    }
    static SecondaryAnnouncementIntent settingsOpened(SecondarySettingsDestination d) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::settingsOpened;
        a.settings = d;
        return a;
    }
    // Takes three separate places: the settings page in d, the pane destination shown again in
    // restored, and where Back leads from there in back. They are stored as given, so the caller
    // must pass values that belong together.
    static SecondaryAnnouncementIntent settingsReturned(SecondarySettingsDestination d,
                                                        SecondaryDestination restored,
                                                        SecondaryBackDestination back) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::settingsReturned;
        a.settings = d;
        a.restoredDestination = std::move(restored);
        a.backDestination = std::move(back);
        return a;
    }
    static SecondaryAnnouncementIntent settingsReturnUnavailable(SecondarySettingsReturnFailure f) {
        SecondaryAnnouncementIntent a;
        a.kind = Kind::settingsReturnUnavailable;
        a.returnFailure = f;
        return a;
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(surface)
            .combine(row)
            .combine(backDestination)
            .combine(reason)
            .combine(failure)
            .combine(settings)
            .combine(restoredDestination)
            .combine(returnFailure)
            .value();
    }
    bool operator==(const SecondaryAnnouncementIntent&) const = default;
};

struct SecondarySettingsScrollAnchor;

// A semantic scroll position of the pane: the focus-control character rule.
class SecondaryScrollAnchorID {
  public:
    // The constructor is private, so text becomes an id only by passing the check here. Failing
    // text gives nullopt, which callers have to handle. Accepted text is copied into the id, so
    // the view passed in need not outlive the call.
    static std::optional<SecondaryScrollAnchorID> parse(std::string_view text) {
        if (!secondary_identifier_rules::isValidFocusControlText(text))
            return std::nullopt;
        return SecondaryScrollAnchorID(std::string(text));
    }
    const std::string& rawValue() const { return raw_; }
    std::size_t hashValue() const { return std::hash<std::string>{}(raw_); }
    bool operator==(const SecondaryScrollAnchorID&) const = default;

  private:
    explicit SecondaryScrollAnchorID(std::string raw) : raw_(std::move(raw)) {}
    std::string raw_;
};

struct SecondarySettingsScrollAnchor {
    // A position is tied either to a row or to a named anchor. Variant equality compares the
    // alternative first, so a row and an anchor id are unequal whatever they contain.
    std::variant<SecondaryRowIdentity, SecondaryScrollAnchorID> value;
    // Null when the position is an anchor id. The pointer refers into this object, so it must not
    // be kept after the object is destroyed or value is reassigned.
    const SecondaryRowIdentity* asRow() const { return std::get_if<SecondaryRowIdentity>(&value); }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondarySettingsScrollAnchor&) const = default;
};

struct SecondaryPresentationIntent {
    // Only none and purgeTenant have no factory argument to carry; the other kinds read the field
    // or fields that their factory fills, so kind has to be read first.
    enum class Kind {
        none,
        dismissTransient,
        invokeDominantAction,
        closeDetail,
        presentSettings,
        restoreSecondary,
        returnToPrimary,
        purgeTenant
    };
    Kind kind = Kind::none;
    std::optional<SecondaryDismissibleLayer> layer;
    std::optional<SecondaryFocusControlID> controlID;
    // Filled by closeDetail alone. The invokeDominantAction intent passes just the controlID, so a
    // view handling it has to find the action by its control and not by a row.
    std::optional<SecondaryRowIdentity> row;
    std::optional<SecondarySettingsDestination> settings;
    std::optional<SecondaryDestination> destination;
    std::optional<SecondarySettingsScrollAnchor> scrollAnchor;
    std::optional<SecondaryPrimaryDestination> primary;

    static SecondaryPresentationIntent none() { return {}; }
    // Sets kind and nothing else, and serves as the base of the factories below. Called directly
    // it suits purgeTenant, which has no payload; any kind with a payload would come out with
    // empty fields.
    static SecondaryPresentationIntent of(Kind kind) {
        SecondaryPresentationIntent p;
        p.kind = kind;
        return p;
    }
    static SecondaryPresentationIntent dismissTransient(SecondaryDismissibleLayer layer) {
        auto p = of(Kind::dismissTransient);
        p.layer = layer;
        return p;
    }
    static SecondaryPresentationIntent invokeDominantAction(SecondaryFocusControlID id) {
        auto p = of(Kind::invokeDominantAction);
        p.controlID = std::move(id);
        return p;
    }
    static SecondaryPresentationIntent closeDetail(SecondaryRowIdentity row) {
        auto p = of(Kind::closeDetail);
        p.row = std::move(row);
        return p;
    }
    static SecondaryPresentationIntent presentSettings(SecondarySettingsDestination d) {
        auto p = of(Kind::presentSettings);
        p.settings = d;
        return p;
    }
    // An empty anchor is allowed: the destination is then restored with no scroll position to go
    // to. The return token stores its scroll anchor as an optional too, so the value can be handed
    // on as it is.
    static SecondaryPresentationIntent restoreSecondary(
        SecondaryDestination d, std::optional<SecondarySettingsScrollAnchor> anchor) {
        auto p = of(Kind::restoreSecondary);
        p.destination = std::move(d);
        p.scrollAnchor = std::move(anchor);
        return p;
    }
    // Takes a primary destination, while restoreSecondary takes a secondary one. The two fill
    // different fields, so a handler for one finds the other's field empty.
    static SecondaryPresentationIntent returnToPrimary(SecondaryPrimaryDestination primary) {
        auto p = of(Kind::returnToPrimary);
        p.primary = std::move(primary);
        return p;
    }
    std::size_t hashValue() const {
        return Hasher()
            .combine(kind)
            .combine(layer)
            .combine(controlID)
            .combine(row)
            .combine(settings)
            .combine(destination)
            .combine(scrollAnchor)
            .combine(primary)
            .value();
    }
    bool operator==(const SecondaryPresentationIntent&) const = default;
};

// A focus move that waits until content reports ready.
struct SecondaryPendingFocusTransfer {
    // ContentReady brings back only an id. Everything else needed to finish the move, from the
    // route fence and the expected content to the anchor and the announcement, therefore has to be
    // stored here when the transfer is set up.
    SecondaryFocusReadinessID id;
    SecondaryNavigationFence fence;
    SecondaryReadyContent content;
    SecondaryFocusAnchor target;
    // Has the same type as the state's currentFocus, so the two can be compared directly, fence
    // included. Empty is a value of its own: it matches only a state in which nothing holds focus.
    std::optional<SecondaryFocusRequest> expectedCurrentFocus;
    // Stored as a finished value, because the readiness command that completes the transfer has no
    // words or row of its own to announce.
    SecondaryAnnouncementIntent announcement;
    std::size_t hashValue() const {
        return Hasher()
            .combine(id)
            .combine(fence)
            .combine(content)
            .combine(target)
            .combine(expectedCurrentFocus)
            .combine(announcement)
            .value();
    }
    bool operator==(const SecondaryPendingFocusTransfer&) const = default;
};

// ---- selection events ----------------------------------------------------------------------

struct SecondarySelectionFocusScope {
    // The tab is part of an extensions scope, so two tabs are two scopes. Agents and connectors
    // have one scope each, with tab empty.
    enum class Kind { agents, connectors, extensions };
    Kind kind = Kind::connectors;
    std::optional<ExtensionsTab> tab;  // extensions

    static SecondarySelectionFocusScope agents() { return {Kind::agents, {}}; }
    static SecondarySelectionFocusScope connectors() { return {Kind::connectors, {}}; }
    static SecondarySelectionFocusScope extensions(ExtensionsTab t) {
        return {Kind::extensions, t};
    }
    std::size_t hashValue() const { return Hasher().combine(kind).combine(tab).value(); }
    bool operator==(const SecondarySelectionFocusScope&) const = default;
};

// Equal only when tenant, scope and generation all agree. Two connectors fences of one tenant with
// different generations are unequal, and so are two fences with the same generation but different
// extension tabs. A generation should therefore not be compared without its scope.
struct SecondarySelectionFocusFence {
    SecondaryNavigationTenant tenant;
    SecondarySelectionFocusScope scope;
    StableSelectionGeneration generation;
    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(scope).combine(generation).value();
    }
    bool operator==(const SecondarySelectionFocusFence&) const = default;
};

struct SecondarySelectionFocusChange {
    enum class Kind { preserved, temporarilyFiltered, restored, invalidated };
    Kind kind = Kind::preserved;
    // Not optional, unlike most payload fields here: each kind of change is about one row.
    SecondaryRowIdentity row;
    std::optional<StableSelectionInvalidationReason> reason;  // invalidated

    // Leaves reason empty, so it fits the kinds other than invalidated. An invalidation goes
    // through the factory below, which requires the reason.
    static SecondarySelectionFocusChange of(Kind kind, SecondaryRowIdentity row) {
        return {kind, std::move(row), std::nullopt};
    }
    static SecondarySelectionFocusChange invalidated(SecondaryRowIdentity row,
                                                     StableSelectionInvalidationReason r) {
        return {Kind::invalidated, std::move(row), r};
    }
    std::size_t hashValue() const {
        return Hasher().combine(kind).combine(row).combine(reason).value();
    }
    bool operator==(const SecondarySelectionFocusChange&) const = default;
};

struct SecondarySelectionFocusEvent {
    // The event keeps two fences because it depends on two things that change separately: the
    // route, and the selection of one list. A match on one says nothing about the other.
    SecondaryNavigationFence routeFence;
    SecondarySelectionFocusFence selectionFence;
    SecondarySelectionFocusChange change;

    // The event a stable-selection effect means for focus; nothing when it means nothing.
    static std::optional<SecondarySelectionFocusEvent> connector(
        const StableSelectionEffect<ConnectorID>& effect,
        const SecondaryNavigationFence& routeFence,
        const SecondarySelectionFocusFence& selectionFence);
    static std::optional<SecondarySelectionFocusEvent> extensionSelection(
        const StableSelectionEffect<ExtensionSelection>& effect,
        const SecondaryNavigationFence& routeFence,
        const SecondarySelectionFocusFence& selectionFence);
    // The row in the event is an agentInstallation. None of these three factories produces an
    // agentUsageSummary row, so a focus held by a usage row does not equal the row reported here,
    // even for the same agent.
    static std::optional<SecondarySelectionFocusEvent> agent(
        const StableSelectionEffect<AgentInstallationID>& effect,
        const SecondaryNavigationFence& routeFence,
        const SecondarySelectionFocusFence& selectionFence);
    std::size_t hashValue() const {
        return Hasher().combine(routeFence).combine(selectionFence).combine(change).value();
    }
    bool operator==(const SecondarySelectionFocusEvent&) const = default;
};

// ---- settings hand-off and filtered routes ---------------------------------------------------

struct SecondarySettingsReturnToken {
    // A copy of a fence, not a reference, so it keeps naming the same route snapshot while the
    // pane's own route goes on changing. That is what makes a later comparison meaningful.
    SecondaryNavigationFence routeFence;
    // The place in the secondary pane. The destination field of SecondarySettingsHandoff has the
    // same name but another type and names the settings page.
    SecondaryDestination destination;
    std::optional<SecondarySettingsScrollAnchor> scrollAnchor;
    // Required, while the scroll anchor may be empty: a return token has a control to name even
    // when no scroll position was recorded.
    SecondaryFocusControlID focusControlID;
    std::size_t hashValue() const {
        return Hasher()
            .combine(routeFence)
            .combine(destination)
            .combine(scrollAnchor)
            .combine(focusControlID)
            .value();
    }
    bool operator==(const SecondarySettingsReturnToken&) const = default;
};

// Joins the settings page with the way back from it. They sit in one record so that the state
// cannot hold a settings page without a return token, or a token without its page.
struct SecondarySettingsHandoff {
    SecondarySettingsDestination destination;
    SecondarySettingsReturnToken returnToken;
    std::size_t hashValue() const {
        return Hasher().combine(destination).combine(returnToken).value();
    }
    bool operator==(const SecondarySettingsHandoff&) const = default;
};

// The caller's verdict on the destination kept in the hand-off.
struct SecondarySettingsReturnValidation {
    // Holds either a destination or a failure, so a verdict cannot be both or neither. The
    // alternative is chosen by type in the two factories.
    std::variant<SecondaryDestination, SecondarySettingsReturnFailure> value;
    // Carries the destination itself and not a bare yes, which lets the verdict be compared with
    // the destination in the return token. A verdict worked out for another place can then be told
    // from one for the stored place.
    static SecondarySettingsReturnValidation validated(SecondaryDestination d) {
        return {std::move(d)};
    }
    static SecondarySettingsReturnValidation invalid(SecondarySettingsReturnFailure f) {
        return {f};
    }
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondarySettingsReturnValidation&) const = default;
};

struct SecondaryFilteredRouteRestoration {
    // These three belong together, and one optional covers the whole group, so a restoration has
    // an agent destination, its primary origin and its control, or none of them.
    struct Agent {
        SecondaryDestination destination;
        SecondaryPrimaryDestination primaryOrigin;
        SecondaryFocusControlID focusControlID;
        std::size_t hashValue() const {
            return Hasher()
                .combine(destination)
                .combine(primaryOrigin)
                .combine(focusControlID)
                .value();
        }
        bool operator==(const Agent&) const = default;
    };
    std::optional<Agent> agent;  // absent: only the list is restored

    // The same value as a default-built one: agent is empty. To restore an agent route, set agent
    // with its three fields.
    static SecondaryFilteredRouteRestoration listRoot() { return {}; }
    std::size_t hashValue() const { return Hasher().combine(agent).value(); }
    bool operator==(const SecondaryFilteredRouteRestoration&) const = default;
};

// Pairs a row with what to restore if that row comes back. The row identifies the selection
// concerned, while restorationFence records the route snapshot that goes with the restoration, so
// both can be matched before the token is used.
struct SecondaryFilteredRouteToken {
    SecondaryNavigationTenant tenant;
    SecondaryRowIdentity row;
    SecondaryFilteredRouteRestoration restoration;
    SecondaryNavigationFence restorationFence;
    std::size_t hashValue() const {
        return Hasher()
            .combine(tenant)
            .combine(row)
            .combine(restoration)
            .combine(restorationFence)
            .value();
    }
    bool operator==(const SecondaryFilteredRouteToken&) const = default;
};

// ---- the focus state -----------------------------------------------------------------------

struct SecondaryNavigationFocusState {
    // This and isMounted are copies of values the route state also has. They do not follow a later
    // change of the route state, so the two states have to be adopted together to stay in step.
    SecondaryNavigationTenant tenant;
    // Empty means nothing in the pane holds focus. A stored request keeps the fence it was made
    // under and is not restamped by a route change, so it can end up older than the route.
    std::optional<SecondaryFocusRequest> currentFocus;
    // Room for one waiting transfer. Storing a second replaces the first, and a report with the
    // first id then no longer matches what is stored. The hand-off and the filtered token below
    // are single slots in the same way.
    std::optional<SecondaryPendingFocusTransfer> pendingFocusTransfer;
    std::optional<SecondarySettingsHandoff> settingsHandoff;
    std::optional<SecondaryFilteredRouteToken> filteredRouteToken;
    bool isMounted = true;

    // The initial focus state for a route: focus on `initialFocus` under the route's fence.
    SecondaryNavigationFocusState(const SecondaryNavigationState& navigation,
                                  std::optional<SecondaryFocusAnchor> initialFocus);
    // Member-wise: stores its arguments and checks nothing.
    SecondaryNavigationFocusState(SecondaryNavigationTenant tenant,
                                  std::optional<SecondaryFocusRequest> currentFocus,
                                  std::optional<SecondaryPendingFocusTransfer> pendingFocusTransfer,
                                  std::optional<SecondarySettingsHandoff> settingsHandoff,
                                  std::optional<SecondaryFilteredRouteToken> filteredRouteToken,
                                  bool isMounted)
        : tenant(std::move(tenant)),
          currentFocus(std::move(currentFocus)),
          pendingFocusTransfer(std::move(pendingFocusTransfer)),
          settingsHandoff(std::move(settingsHandoff)),
          filteredRouteToken(std::move(filteredRouteToken)),
          isMounted(isMounted) {}
    std::size_t hashValue() const {
        return Hasher()
            .combine(tenant)
            .combine(currentFocus)
            .combine(pendingFocusTransfer)
            .combine(settingsHandoff)
            .combine(filteredRouteToken)
            .combine(isMounted)
            .value();
    }
    bool operator==(const SecondaryNavigationFocusState&) const = default;
};

// ---- commands --------------------------------------------------------------------------------

enum class SecondaryArrowDirection { up, down, left, right };

struct SecondaryNavigationCommand {
    struct Back {
        // Commands without data return a constant. Back and InvalidateTenant both give 0 here and
        // are told apart by the command's own hashValue, which adds the case: they are
        // alternatives 0 and 13 of the variant.
        std::size_t hashValue() const { return 0; }
        bool operator==(const Back&) const = default;
    };
    struct Escape {
        std::size_t hashValue() const { return 0; }
        bool operator==(const Escape&) const = default;
    };
    struct CloseRoot {
        std::size_t hashValue() const { return 0; }
        bool operator==(const CloseRoot&) const = default;
    };
    struct CloseDetail {
        std::size_t hashValue() const { return 0; }
        bool operator==(const CloseDetail&) const = default;
    };
    // Names no field itself. The view's search candidate travels with the command in the context,
    // as focus.search, and may be empty when the surface shown has no search field.
    struct FocusLocalSearch {
        std::size_t hashValue() const { return 0; }
        bool operator==(const FocusLocalSearch&) const = default;
    };
    struct RecordFocusChange {
        // A candidate and not a bare anchor, so the report also says whether the target that took
        // focus is enabled.
        SecondaryFocusCandidate candidate;
        std::size_t hashValue() const { return Hasher().combine(candidate).value(); }
        bool operator==(const RecordFocusChange&) const = default;
    };
    struct MoveRow {
        SecondaryArrowDirection direction;
        // The row the move would land on, worked out by the view. The command carries no list of
        // rows, so the neighbour cannot be derived from direction alone; the view must keep the
        // two consistent.
        SecondaryFocusCandidate candidate;
        std::size_t hashValue() const {
            return Hasher().combine(direction).combine(candidate).value();
        }
        bool operator==(const MoveRow&) const = default;
    };
    struct ActivateFocusedRow {
        SecondaryRowActivationTrigger trigger;
        SecondaryRowActivation activation;
        SecondaryFocusCandidateAvailability availability;
        // Supplied by the caller, because the reducer is a pure function and gets no source of
        // fresh ids. The caller should remember it, since the content report must name the same
        // id.
        SecondaryFocusReadinessID readinessID;
        std::size_t hashValue() const {
            return Hasher()
                .combine(trigger)
                .combine(activation)
                .combine(availability)
                .combine(readinessID)
                .value();
        }
        bool operator==(const ActivateFocusedRow&) const = default;
    };
    struct ContentReady {
        SecondaryFocusReadinessID id;
        std::size_t hashValue() const { return Hasher().combine(id).value(); }
        bool operator==(const ContentReady&) const = default;
    };
    struct ContentFailed {
        SecondaryFocusReadinessID id;
        SecondaryTerminalFailureReason reason;
        // False unless the view sets it, so a failure report that leaves it out makes no claim
        // about the initiating control.
        bool initiatingControlCanConveyResult = false;
        // Empty when there is no retry control. This is just an id; the retry candidate in
        // SecondaryFocusFallback is separate and also says whether its target is enabled.
        std::optional<SecondaryFocusControlID> retryControlID;
        std::size_t hashValue() const {
            return Hasher()
                .combine(id)
                .combine(reason)
                .combine(initiatingControlCanConveyResult)
                .combine(retryControlID)
                .value();
        }
        bool operator==(const ContentFailed&) const = default;
    };
    struct ReconcileSelection {
        // The event brings the fence it was made under, and currentSelectionFence is the one in
        // force when the command is sent. Filling both from the same variable would make them
        // equal in every case and hide an event that arrives late.
        SecondarySelectionFocusEvent event;
        SecondarySelectionFocusFence currentSelectionFence;
        std::size_t hashValue() const {
            return Hasher().combine(event).combine(currentSelectionFence).value();
        }
        bool operator==(const ReconcileSelection&) const = default;
    };
    struct HandoffToSettings {
        SecondarySettingsDestination destination;
        std::optional<SecondarySettingsScrollAnchor> scrollAnchor;
        SecondaryFocusControlID focusControlID;
        // Identifies the settings content in the same way as the id of a row activation, so it
        // also has to be fresh for each hand-off.
        SecondaryFocusReadinessID readinessID;
        std::size_t hashValue() const {
            return Hasher()
                .combine(destination)
                .combine(scrollAnchor)
                .combine(focusControlID)
                .combine(readinessID)
                .value();
        }
        bool operator==(const HandoffToSettings&) const = default;
    };
    struct SettingsBackToApp {
        // Only the verdict. The place to return to is in the state's settingsHandoff, which the
        // reducer consumes before it decides; once consumed it is gone even if the verdict was
        // invalid, so a caller cannot count on a second try.
        SecondarySettingsReturnValidation validation;
        std::size_t hashValue() const { return Hasher().combine(validation).value(); }
        bool operator==(const SettingsBackToApp&) const = default;
    };
    struct InvalidateTenant {
        std::size_t hashValue() const { return 0; }
        bool operator==(const InvalidateTenant&) const = default;
    };
    // The order sets each command's index, and Back, being first, is what a default-built command
    // holds. Adding new commands at the end leaves the existing indices as they are. Each type has
    // to appear once, or the lookups by type below stop compiling.
    std::variant<Back, Escape, CloseRoot, CloseDetail, FocusLocalSearch, RecordFocusChange, MoveRow,
                 ActivateFocusedRow, ContentReady, ContentFailed, ReconcileSelection,
                 HandoffToSettings, SettingsBackToApp, InvalidateTenant>
        value;

    template <typename T>
    const T* as() const {
        // Null when the command is another case. The pointer refers into this command and must not
        // be used after the command is destroyed or value is reassigned.
        return std::get_if<T>(&value);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    // The case, then its payload.
    std::size_t hashValue() const { return variantHash(value); }
    bool operator==(const SecondaryNavigationCommand&) const = default;
};

struct SecondaryCommandContext {
    // Starts as none, so a caller that forgets to fill it reports a pane with nothing over it.
    SecondaryTopLayer topLayer;
    // Has a fence of its own, apart from the one passed to reduce with the command. Both need to
    // come from the same snapshot; the rejections have staleFocusSnapshot as a case next to
    // staleRouteGeneration.
    SecondaryFocusFallback focus;
    bool reduceMotion = false;
    std::size_t hashValue() const {
        return Hasher().combine(topLayer).combine(focus).combine(reduceMotion).value();
    }
    bool operator==(const SecondaryCommandContext&) const = default;
};

// ---- outcomes and the reduction --------------------------------------------------------------

struct SecondaryCommandEffect {
    enum class Kind {
        dismissedTransient,
        navigation,
        focusedLocalSearch,
        recordedFocusChange,
        movedRow,
        activatedRow,
        invokedDominantAction,
        focusedReadyContent,
        announcedReadyContent,
        announcedTerminalFailure,
        reconciledSelection,
        openedSettings,
        replacedSettingsHandoff,
        returnedFromSettings,
        returnedToPrimary,
        invalidatedTenant
    };
    Kind kind = Kind::recordedFocusChange;
    // The type system does not tie the payload to kind: any listed type can be stored with any
    // kind. Readers should go through payloadAs and test the pointer instead of assuming a type
    // from kind.
    std::variant<std::monostate, SecondaryDismissibleLayer, SecondaryNavigationEffect,
                 SecondarySearchRoot, SecondaryArrowDirection, SecondaryRowIdentity,
                 SecondaryReadyContent>
        payload;

    // For effects with nothing to add. The payload is then monostate, and payloadAs gives null for
    // each of the other types.
    static SecondaryCommandEffect of(Kind kind) { return {kind, std::monostate{}}; }
    template <typename P>
    static SecondaryCommandEffect with(Kind kind, P payload) {
        // P has to be one of the types in the payload variant. The effect of a route move is
        // passed on this way as a SecondaryNavigationEffect, while no-change results and
        // rejections of the route use their own navigation fields.
        return {kind, std::move(payload)};
    }
    template <typename P>
    const P* payloadAs() const {
        // Points into this effect, so copy the payload out if it has to outlive the reduction that
        // holds it.
        return std::get_if<P>(&payload);
    }
    std::size_t hashValue() const {
        return Hasher().combine(kind).combine(variantHash(payload)).value();
    }
    bool operator==(const SecondaryCommandEffect&) const = default;
};

struct SecondaryCommandNoChange {
    // SettingsOwnsCommand, transientOwnsCommand, irreversibleConfirmationActive and
    // modalWorkflowActive correspond to the four SecondaryTopLayer kinds other than none. A new
    // layer kind that should hold back commands needs a reason here as well.
    enum class Kind {
        commandUnhandled,
        settingsOwnsCommand,
        transientOwnsCommand,
        irreversibleConfirmationActive,
        modalWorkflowActive,
        navigation,
        noPendingFocus,
        focusMoved,
        duplicateReadiness,
        selectionPreserved,
        noSettingsReturn
    };
    Kind kind = Kind::commandUnhandled;
    // Filled by route() together with kind navigation, and empty in values made by of(). Passing
    // navigation to of() would lose the route reducer's own reason.
    std::optional<SecondaryNavigationNoChange> navigation;

    static SecondaryCommandNoChange of(Kind kind) { return {kind, std::nullopt}; }
    static SecondaryCommandNoChange route(SecondaryNavigationNoChange r) {
        return {Kind::navigation, r};
    }
    std::size_t hashValue() const { return Hasher().combine(kind).combine(navigation).value(); }
    bool operator==(const SecondaryCommandNoChange&) const = default;
};

struct SecondaryCommandRejection {
    // The stale cases are kept separate for mount, route, focus snapshot and selection, so a
    // caller can see which of its inputs is out of date. Merging them would remove that
    // information from the outcome.
    enum class Kind {
        unmountedTenant,
        wrongTenant,
        staleMountGeneration,
        staleRouteGeneration,
        staleFocusSnapshot,
        unavailableFocusTarget,
        invalidFocusAnchor,
        invalidRowActivation,
        readinessMismatch,
        staleSelectionGeneration,
        selectionContextMismatch,
        settingsReturnMismatch,
        navigation
    };
    // A default-built rejection reads as unmountedTenant, a real answer and not an "unset" marker,
    // so use a factory to state the cause.
    Kind kind = Kind::unmountedTenant;
    std::optional<SecondaryNavigationRejection> navigation;

    static SecondaryCommandRejection of(Kind kind) { return {kind, std::nullopt}; }
    // Keeps the route reducer's rejection whole inside this one, so a caller can still react to
    // the exact route cause after checking for kind navigation.
    static SecondaryCommandRejection route(SecondaryNavigationRejection r) {
        return {Kind::navigation, r};
    }
    std::size_t hashValue() const { return Hasher().combine(kind).combine(navigation).value(); }
    bool operator==(const SecondaryCommandRejection&) const = default;
};

using SecondaryCommandOutcome =
    ReductionOutcome<SecondaryCommandEffect, SecondaryCommandNoChange, SecondaryCommandRejection>;

struct SecondaryCommandReduction {
    // The focus state has no default constructor, so a reduction cannot be built without one, not
    // even for a refusal. Callers can therefore read state without checking the outcome first.
    SecondaryNavigationFocusState state;
    // Empty when the command involved no route reduction; the caller then keeps the route state it
    // already has. When present, taking only state or only this would leave focus and route
    // describing different moments.
    std::optional<SecondaryNavigationReduction> navigation;
    SecondaryCommandOutcome outcome;
    // The three intents are independent of each other, and each has a none kind. Handle each one
    // by its own kind: an intent of none for focus does not mean there is nothing to announce or
    // present.
    SecondaryFocusIntent focusIntent;
    SecondaryAnnouncementIntent announcementIntent;
    SecondaryPresentationIntent presentationIntent;
    // Has a default because it comes last and can be left out when the reduction is built; leaving
    // it out means standard.
    SecondaryFocusTransitionPolicy transitionPolicy = SecondaryFocusTransitionPolicy::standard;
    std::size_t hashValue() const {
        return Hasher()
            .combine(state)
            .combine(navigation)
            .combine(outcome)
            .combine(focusIntent)
            .combine(announcementIntent)
            .combine(presentationIntent)
            .combine(transitionPolicy)
            .value();
    }
    bool operator==(const SecondaryCommandReduction&) const = default;
};

}  // namespace velnor
