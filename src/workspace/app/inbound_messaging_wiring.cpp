/*
 * Assembles the road on which signed webhook requests from an iMessage bridge become agent turns.
 * build first checks what the road cannot do without, in the order bridge, webhook secret,
 * completion model, a known sender or activation phrase, and a folder for signatures; the first
 * one lacking ends it with the reason in whyNot. The parts made afterwards share one send log,
 * thread store, approval registry and iMessage channel through shared pointers, and they end up in
 * a router owned by the webhook handler. The clock is kept by pointer and must outlive the
 * returned road.
 */
#include "workspace/app/inbound_messaging_wiring.h"

#include "core/agents/chief_of_staff_persona.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/connectors/composio_connector.h"
#include "core/services/connectors/composio_turn_identity.h"
#include "core/services/desktop/platform_services.h"
#include "core/services/messaging/activation_enrollment.h"
#include "core/services/messaging/channel_ladder.h"
#include "core/services/messaging/channel_outbound_messenger.h"
#include "core/services/messaging/imessage_approval_gate.h"
#include "core/services/messaging/imessage_channel.h"
#include "core/services/messaging/inbound_sender_directory.h"
#include "core/services/messaging/inbound_thread_store.h"
#include "core/services/messaging/inbound_turn_runner.h"
#include "core/services/messaging/inbound_webhook_handler.h"
#include "core/services/messaging/sms_channel.h"
#include "core/services/messaging/stranger_invite_tracker.h"
#include "core/services/people/person_memory_store.h"
#include "core/services/people/person_store.h"
#include "core/services/providers/agent_provider_factory.h"
#include "core/services/research/deep_research_coordinator.h"
#include "core/stores/workspace/provider_agent_reply_road.h"

namespace velnor {

namespace {

constexpr int kThreadTurns = 100;
constexpr const char* kSignatureMemoryFile = "inbound-webhook-signatures.log";

// The webhook secret: the environment's, else the keyring item's. None, with the reason, when
// neither holds one.
std::optional<std::string> webhookSigningSecret(const InboundMessagingWiring::Inputs& in,
                                                std::string& whyNot) {
    using W = InboundMessagingWiring;
    // A variable that is set but empty counts as unset, so the lookup goes on to the keyring. An
    // empty stored item is refused in the same way, which keeps an empty secret from ever reaching
    // the verifier.
    if (const auto it = in.environment.find(W::kWebhookSecretVariable);
        it != in.environment.end() && !it->second.empty())
        return it->second;
    // A keyring that fails to answer is turned into a reason, so the caller sees a refusal with
    // its cause and not an exception. That reason differs from the one for a keyring that simply
    // holds nothing.
    try {
        if (in.keychain)
            if (auto stored =
                    in.keychain->readString(W::kWebhookSecretService, W::kWebhookSecretAccount);
                stored && !stored->empty())
                return stored;
        whyNot = std::string(W::kWebhookSecretVariable) +
                 " is not set and the keyring holds no webhook secret, and the webhook takes "
                 "only signed requests";
    } catch (const KeychainError& e) {
        whyNot = "the keyring could not be read for the webhook secret (" + e.detail() + ")";
    }
    return std::nullopt;
}

// Yields null both when the factory resolves no provider and when the one it resolves cannot do
// completions, since the cast at the end fails for either. build answers both cases with the same
// refusal.
std::shared_ptr<AgentCompleting> completionProvider(const InboundMessagingWiring::Inputs& in,
                                                    Sleeper& sleeper) {
    // No workspace is mounted at start-up, so there is no relay here: the factory gives a
    // client-configured model only where the data mode allows one, and reads no key elsewhere.
    AgentProviderFactory::Inputs factory;
    factory.environment = in.environment;
    factory.allowFileFallback = true;
    factory.policy = in.policy;
    factory.applicationSupportDirectory = in.dataFolder;
    if (in.keychain)
        factory.keychain = ProviderKeyLookup::keychainReader(in.keychain);
    factory.transports = ProviderTransports::over(in.http, sleeper);
    return std::dynamic_pointer_cast<AgentCompleting>(AgentProviderFactory::resolve(factory));
}

// Shared by the turn connectors and the research connector, so both follow the same configuration
// rule and differ only in the tokens handed in.
std::optional<ComposioConfig> resolveConnector(
    const std::map<std::string, std::string>& environment,
    const std::optional<PropertyListDict>& info, const EnvironmentPolicy& policy,
    ComposioConfig::AccessTokenProvider tokens) {
    // An absent variable and one that does not parse look the same from here on: no owner
    // workspace is passed to the resolver.
    std::optional<TenantID<WorkspaceScope>> ownerWorkspace;
    if (const auto it = environment.find("VELNOR_OWNER_WORKSPACE_ID"); it != environment.end())
        ownerWorkspace = TenantID<WorkspaceScope>::parse(it->second);
    const EnvironmentPolicy::Environment connectorEnvironment(environment.begin(),
                                                              environment.end());
    return ComposioConfig::resolve(ownerWorkspace, std::move(tokens), connectorEnvironment,
                                   info ? &*info : nullptr, policy);
}

}  // namespace

// The form for callers that still hold the Inputs. The turn connector in build runs later, so it
// calls resolveConnector with its own copies instead.
std::optional<ComposioConfig> InboundMessagingWiring::connectorConfig(
    const Inputs& in, ComposioConfig::AccessTokenProvider tokens) {
    return resolveConnector(in.environment, in.infoDictionary, in.policy, std::move(tokens));
}

std::optional<InboundMessagingWiring::Road> InboundMessagingWiring::build(const Inputs& in,
                                                                          std::string& whyNot) {
    const auto bridge = IMessageChannel::Config::resolve(in.environment);
    if (!bridge) {
        whyNot = "no iMessage bridge is configured (VELNOR_IMESSAGE_BRIDGE_URL)";
        return std::nullopt;
    }
    // Inbound requests are signed with a secret of their own. The bridge secret is the bearer
    // token every request to the bridge carries: whoever stands in for the bridge's port receives
    // it, and must not be able to sign with it. Without a webhook secret anyone on this machine
    // could post as any linked sender, so there is no listener at all.
    auto webhookSecret = webhookSigningSecret(in, whyNot);
    if (!webhookSecret)
        return std::nullopt;
    // The bridge secret is optional, and without one there is nothing to compare. The test asks
    // whether the two sign alike, which is the property that matters, and it runs before any
    // listener exists.
    if (bridge->sharedSecret && WebhookSignatureVerifier::signsLike(bridge->sharedSecret->reveal(),
                                                                    asBytes(*webhookSecret))) {
        whyNot = std::string(kWebhookSecretVariable) +
                 " signs like VELNOR_IMESSAGE_BRIDGE_SECRET, which the bridge receives as a "
                 "bearer token; the bridge secret must not hold the webhook secret";
        return std::nullopt;
    }
    // The stores' own default place, the product folder in the user's data folder, unless the
    // caller names another. The folder is made by the first file kept there.
    std::optional<std::filesystem::path> folder = in.dataFolder;
    // A missing folder does not end the build at once. The reason is kept here until the signature
    // check needs it, so a missing model or a missing sender is reported first when several things
    // are lacking.
    std::string noFolder;
    if (!folder) {
        try {
            // Variables are looked up in the given environment map and not in the process's own,
            // so the folder follows the same settings as the rest of the build.
            folder = AppPaths::fromEnvironment([&](const char* name) -> std::optional<std::string> {
                         const auto it = in.environment.find(name);
                         if (it == in.environment.end())
                             return std::nullopt;
                         return it->second;
                     }).applicationSupportFolder();
        } catch (const FileError& e) {
            noFolder = e.detail();
        }
    }
    auto provider = completionProvider(in, in.sleeper);
    if (!provider) {
        whyNot = "the agents have no completion model in this data mode";
        return std::nullopt;
    }
    // Without a place for files there are no stored links to read.
    std::shared_ptr<JSONFileSenderLinkStore> linkStore;
    // The store stays null only until the folder check below. By the time the enroller and the
    // revoker receive it, a folder is certain and the store exists.
    if (folder)
        linkStore =
            std::make_shared<JSONFileSenderLinkStore>(*folder / JSONFileSenderLinkStore::kFileName,
                                                      in.clock);
    auto directory = std::make_shared<InboundSenderDirectory>(linkStore, in.environment);
    const auto activation = ActivationPhraseGate::resolve(in.environment);
    // Either one is enough. With no links but a phrase set the build goes on, because a sender can
    // still be enrolled later; with neither, no message could ever be taken from anyone.
    if (!directory->hasAnyLinks() && !activation) {
        whyNot = "no sender is linked and no activation phrase is set";
        return std::nullopt;
    }
    // The signatures accepted within the replay window outlive a restart.
    auto verifier =
        std::make_shared<WebhookSignatureVerifier>(SecretBytes(asBytes(*webhookSecret)), in.clock);
    // From here on the folder holds a value, which every dereference below relies on. Keep
    // anything that builds a path from it after this check.
    if (!folder) {
        whyNot = "the accepted signatures have no folder to be kept in (" + noFolder + ")";
        return std::nullopt;
    }
    try {
        // Failing here ends the build. If the signatures were kept in memory only, a request
        // accepted just before a restart could be replayed just after it, while its timestamp was
        // still within the window.
        verifier->keepAcrossRestarts(*folder / kSignatureMemoryFile);
    } catch (const FileError& e) {
        whyNot = "the accepted signatures cannot be kept in " + e.path().string() + " (" +
                 e.detail() + ")";
        return std::nullopt;
    }

    // One store object per file: the rails, the ladder and the router share the send log.
    auto sendLog =
        std::make_shared<JSONFileIMessageSendLog>(*folder / JSONFileIMessageSendLog::kFileName);
    // This one channel object serves the approval gate, the ladder, the router and deep research,
    // so all their sends pass through the same rails and count in the same log.
    auto imessage = std::make_shared<IMessageChannel>(
        bridge,
        IMessageSendRails(IMessageSendRails::defaultMaxSendsPer24Hours,
                          IMessageSendRails::defaultMinimumSpacing, sendLog, in.clock, in.sleeper),
        in.http);

    // The development token outside a turn is read when a connector asks for it.
    ComposioTurnIdentity::EnvironmentReader readEnvironment = in.readEnvironment;
    if (!readEnvironment)
        readEnvironment =
            [environment = in.environment](std::string_view name) -> std::optional<std::string> {
            const auto it = environment.find(std::string(name));
            if (it == environment.end())
                return std::nullopt;
            return it->second;
        };
    // Copied out of the inputs because the connector lambda below runs long after this call has
    // returned, when a reference to the inputs may no longer be valid. The clock is the exception:
    // only its address is kept.
    auto keychain = in.keychain;
    const Clock* clock = &in.clock;
    const EnvironmentPolicy policy = in.policy;
    auto http = in.http;
    // Each turn gets its own connector whose tokens act for that turn's sender only.
    OrchestratorInboundRunner::TurnConnector connector =
        [environment = in.environment, info = in.infoDictionary, readEnvironment, keychain, clock,
         policy, http](const InboundTurn& turn) -> std::shared_ptr<ConnectorExecuting> {
        // The turn is captured by value, so the token provider keeps naming this sender however
        // late a token is asked for. Sharing one provider between turns would let one sender's
        // request act with another's identity.
        auto tokens = ComposioTurnIdentity::accessTokenProvider(
            [turn] { return std::optional<InboundTurn>(turn); }, *keychain, *clock, readEnvironment,
            policy);
        auto config = resolveConnector(environment, info, policy, std::move(tokens));
        // The configuration is resolved again for each turn, and a null connector tells the runner
        // that there is none for this one.
        if (!config)
            return nullptr;
        return std::make_shared<ComposioConnector>(std::move(*config), http);
    };

    // Deep research runs detached from its turn, after the turn has been answered, so its
    // connector acts for no sender, like any other work outside a turn. The tokens hold the
    // keychain they read.
    auto noTurnTokens = ComposioTurnIdentity::accessTokenProvider(
        [] { return std::optional<InboundTurn>(); }, *keychain, *clock, readEnvironment, policy);
    std::shared_ptr<ConnectorExecuting> researchConnector;
    if (auto config = connectorConfig(
            in, [keychain, noTurnTokens](std::stop_token stop) { return noTurnTokens(stop); }))
        researchConnector = std::make_shared<ComposioConnector>(std::move(*config), http);

    const auto persona = ChiefOfStaffPersona::resolve(in.environment);
    auto approvals = std::make_shared<ApprovalRegistry>(
        ApprovalRegistry::Dependencies{in.clock, in.sleeper, ApprovalRegistry::randomCode});
    // Left empty when there is no desktop approval. Otherwise it holds the desktop service itself,
    // so the gate can still ask there after build has returned.
    IMessageApprovalGate::Fallback fallback;
    if (in.desktopApproval)
        fallback = [desktop = in.desktopApproval](const AgentToolCall& call, std::stop_token stop) {
            return desktop->confirmAgentTool(call.name, call.arguments, stop);
        };
    // Both users of the gate go through this object: the runner passes the turn that a call
    // belongs to, and deep research passes no turn because it runs outside one.
    auto gate = std::make_shared<IMessageApprovalGate>(approvals, imessage, persona.name,
                                                       std::move(fallback));

    // iMessage is placed first, and SMS follows only when it is configured, so the list has one or
    // two rungs and is never empty.
    std::vector<std::shared_ptr<MessagingChannel>> rungs{imessage};
    if (auto sms = SMSChannel::Config::resolve(in.environment))
        rungs.push_back(std::make_shared<SMSChannel>(std::move(sms), in.http, in.clock));
    auto ladder = std::make_shared<ChannelLadder>(ChannelLadder::Dependencies{
        .rungs = std::move(rungs),
        .preferences = std::make_shared<JSONFileChannelPreferenceStore>(
            *folder / JSONFileChannelPreferenceStore::kFileName),
        .log = sendLog,
        .clock = in.clock,
    });
    // The gate is held by the confirm lambda, and the budgets are handed over as functions, so
    // they are read when the runner asks for them and not fixed at start-up.
    auto runner =
        std::make_shared<OrchestratorInboundRunner>(OrchestratorInboundRunner::Dependencies{
            .provider = provider,
            .confirm = [gate](const AgentToolCall& call, const InboundTurn& turn,
                              std::stop_token stop) { return gate->confirm(call, turn, stop); },
            .connector = std::move(connector),
            .messenger = std::make_shared<ChannelOutboundMessenger>(ladder),
            .iterationBudget = [] { return ProviderAgentReplyRoad::agentRunIterationBudget(); },
            .tokenBudget = [] { return ProviderAgentReplyRoad::agentRunTokenBudget(); },
        });
    // Opened once and given to both deep research and the router, so that what either one writes
    // to a thread is seen by the other.
    auto threads = JSONFileInboundThreadStore::open(*folder / JSONFileInboundThreadStore::fileName,
                                                    kThreadTurns);
    auto deepResearch = DeepResearchCoordinator::create({
        .provider = provider,
        .channel = imessage,
        .threads = threads,
        .connector = researchConnector,
        .persona = persona,
        .confirm = [gate](const AgentToolCall& call,
                          std::stop_token stop) { return gate->confirm(call, std::nullopt, stop); },
    });

    auto people =
        std::make_shared<PersonDirectory>(std::make_shared<JSONFilePersonStore>(*folder), in.clock);
    // Gives every linked sender a person record. This runs at each start, and the resolve check is
    // what keeps a second start from creating the same person twice. An address containing '@' is
    // recorded as an email, any other as a phone number.
    for (const auto& [address, displayName] : directory->allLinks())
        if (!people->resolve(address))
            people->createPerson(displayName, address,
                                 address.find('@') != std::string::npos ? IdentifierKind::email
                                                                        : IdentifierKind::phone,
                                 IdentityTrust::verified, "imessage-link");
    auto memory =
        std::make_shared<PersonMemory>(std::make_shared<JSONFilePersonMemoryStore>(*folder));

    InboundMessageRouter router;
    // The directory is also the greeting tracker below. Both roles have to be the same object,
    // since it reads the link store that the enroller and the revoker write to.
    router.resolver = directory;
    router.runner = runner;
    router.channel = imessage;
    router.threads = threads;
    router.log = sendLog;
    router.greetingTracker = directory;
    router.persona = persona;
    router.deepResearch = deepResearch;
    // This has to be the registry that the gate was built with. With a second one, a code sent out
    // by the gate would be unknown to the router when the reply came in.
    router.approvals = approvals;
    router.people = people;
    router.memory = memory;
    router.activation = activation;
    router.activationAttempts = std::make_shared<ActivationAttemptLimiter>(in.clock);
    // Gets the link store and the people directory together, so an activated guest can be entered
    // in both. The revoker below works on the same link store, so it can undo a link made here.
    router.enroller =
        std::make_shared<SenderLinkEnroller>(linkStore, people, "activated-guest", in.clock);
    router.deactivator = std::make_shared<SenderLinkRevoker>(linkStore);
    router.strangerInvites = InMemoryStrangerInviteTracker::resolve(in.environment);
    router.clock = &in.clock;

    // The router is complete before it is moved into the handler; a field set on it after this
    // line would have no effect.
    auto handler = std::make_shared<InboundWebhookHandler>(std::move(router), verifier, in.clock);
    Road road;
    // The caller gets the same registry that the gate and the router hold, so an approval settled
    // through the road is settled for them too.
    road.approvals = approvals;
    road.receiver = std::make_unique<InboundWebhookReceiver>(
        [handler](const InboundWebhookRequest& request, std::stop_token stop) {
            return handler->handle(request, stop);
        },
        in.listener);
    return road;
}

}  // namespace velnor
