/*
 * Checks which model provider AgentProviderFactory::resolve picks from a set of inputs:
 * environment variables, a policy, key files, a keychain and an optional relay. Each test fills
 * the inputs, calls resolve and looks at the concrete type behind the returned interface, where
 * null means that no provider is available. Requests go to scripted servers. A relay takes
 * precedence over client keys, which only the development policy accepts here, and an OpenAI key
 * alone gives a chain of fallback models.
 */
#include "core/services/providers/agent_provider_factory.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/services/providers/common/model_escalation_log.h"
#include "core/services/providers/kimi/kimi_agent_provider.h"
#include "core/services/providers/openai/openai_provider.h"
#include "core/services/providers/relay/inference_relay_provider.h"
#include "core/services/providers/self_hosted/self_host_provider.h"
#include "tests/core/services/providers/provider_fakes.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

// Staging has the same flag value as production, and the tests expect both to ignore client keys.
const EnvironmentPolicy kDevelopment{{RuntimeDataMode::Kind::localDevelopment, "dev"}, false};
const EnvironmentPolicy kProduction{{RuntimeDataMode::Kind::production, "prod"}, true};
const EnvironmentPolicy kStaging{{RuntimeDataMode::Kind::staging, "stage"}, true};

class AgentProviderFactoryTest : public ::testing::Test {
  protected:
    // Starts from a development setup in which key files are allowed but the folder is empty, so a
    // key is found on disk only when a test writes one. The transports use the fixture's server
    // and sleeper, which must outlive any provider built from these inputs.
    AgentProviderFactory::Inputs inputs(Environment env, EnvironmentPolicy policy = kDevelopment) {
        AgentProviderFactory::Inputs in;
        in.environment = std::move(env);
        in.policy = policy;
        in.allowFileFallback = true;
        in.applicationSupportDirectory = dir.path();
        in.transports = {server.dataTransport(), server.streamTransport(), &sleeper};
        return in;
    }
    // Returns an empty list for null and for a single provider as well as for a chain without
    // rungs, so a non-empty result also proves that a chain was built.
    std::vector<std::string> labels(const std::shared_ptr<AgentReplyProviding>& provider) {
        std::vector<std::string> out;
        auto chain = std::dynamic_pointer_cast<FallbackAgentProvider>(provider);
        if (chain)
            for (const auto& rung : chain->rungs())
                out.push_back(rung.label);
        return out;
    }

    testing::TempDir dir;
    testing::ScriptedServer server{{testing::json(200, "{}")}};
    testing::RecordingSleeper sleeper;
};

TEST_F(AgentProviderFactoryTest, TestingAndGivenRelay) {
    auto in = inputs({{"OPENAI_API_KEY", "sk"}});
    in.isTesting = true;
    // An empty chain is enough here, because only the identity of the pointer is compared.
    in.relay = std::make_shared<FallbackAgentProvider>(std::vector<FallbackAgentProvider::Rung>{},
                                                       nullptr);
    // The testing flag comes before everything else: even a ready relay and a key give null. With
    // the flag off, the given relay is returned as it is, ahead of the key.
    EXPECT_EQ(AgentProviderFactory::resolve(in), nullptr);
    in.isTesting = false;
    EXPECT_EQ(AgentProviderFactory::resolve(in), in.relay);
}

TEST_F(AgentProviderFactoryTest, RelayWinsInEveryModeWithItsBuiltInURL) {
    for (const auto& policy : {kDevelopment, kProduction, kStaging}) {
        // The environment names another provider and supplies its key, so each pass shows that the
        // relay wins against an explicit choice.
        auto in = inputs({{"VELNOR_MODEL_PROVIDER", "openai"}, {"OPENAI_API_KEY", "sk"}}, policy);
        // The relay is built from a workspace, a source of access tokens and a URL. The URL comes
        // from the info dictionary here, not from the environment.
        in.relayWorkspaceID = TenantID<WorkspaceScope>(Uuid::random());
        in.relayAccessTokenProvider = std::make_shared<testing::FakeTokens>();
        in.infoDictionary = InfoDictionary();
        in.infoDictionary->set("VelnorInferenceRelayURL", "https://relay.example");
        auto relay =
            std::dynamic_pointer_cast<InferenceRelayProvider>(AgentProviderFactory::resolve(in));
        ASSERT_TRUE(relay);
        EXPECT_EQ(relay->config().baseURL, "https://relay.example");
    }
}

TEST_F(AgentProviderFactoryTest, ProductionAndStagingNeverUseClientKeys) {
    EXPECT_EQ(AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"}}, kProduction)),
              nullptr);
    EXPECT_EQ(AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"}}, kStaging)), nullptr);
    // Nor does a relay URL from the environment reach production.
    auto in = inputs({{"VELNOR_INFERENCE_RELAY_URL", "https://elsewhere.example"}}, kProduction);
    // The workspace and the tokens are supplied, so the result is null because the URL from the
    // environment is not accepted, and not for want of the other parts.
    in.relayWorkspaceID = TenantID<WorkspaceScope>(Uuid::random());
    in.relayAccessTokenProvider = std::make_shared<testing::FakeTokens>();
    EXPECT_EQ(AgentProviderFactory::resolve(in), nullptr);
}

// The self-hosted server is asked for one whole completion, for a reply as for a turn of the
// tool loop (which streams only a provider that streams); the reply is that answer, in one piece.
TEST_F(AgentProviderFactoryTest, TheSelfHostedProviderAnswersInOnePiece) {
    // Uses its own server with a single scripted completion, in place of the fixture's, whose
    // answer is an empty object.
    testing::ScriptedServer model{
        {testing::json(200, R"({"choices":[{"message":{"content":"The whole answer."}}]})")}};
    auto in = inputs({{"VELNOR_SELFHOST_ENDPOINT", "http://127.0.0.1:8000/v1"}});
    in.transports = {model.dataTransport(), model.streamTransport(), &sleeper};
    auto provider = AgentProviderFactory::resolve(in);
    ASSERT_TRUE(std::dynamic_pointer_cast<SelfHostProvider>(provider));
    // Callers find streaming support by this cast, so the provider must not offer the streaming
    // interface.
    EXPECT_FALSE(std::dynamic_pointer_cast<AgentStreamingCompleting>(provider));
    std::vector<std::string> pieces;
    provider->produceReply("sys", {{"user", "hi"}}, [&](std::string p) { pieces.push_back(p); },
                           {});
    EXPECT_EQ(pieces, std::vector<std::string>{"The whole answer."});
    ASSERT_EQ(model.requests().size(), 1u);
    // The request carries neither a stream field nor an Accept header, so it asks for one ordinary
    // JSON completion.
    EXPECT_FALSE(nlohmann::json::parse(model.requests()[0].body).contains("stream"));
    EXPECT_EQ(model.requests()[0].header("Accept"), std::nullopt);
}

TEST_F(AgentProviderFactoryTest, ChainsAndSingleProviders) {
    auto chain = AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"}}));
    // One OpenAI key gives three rungs, and their order is the order in which models are tried.
    EXPECT_EQ(labels(chain),
              (std::vector<std::string>{"gpt-5.6-luna", "gpt-5.6-terra", "gpt-5.6-sol"}));
    auto rung = std::dynamic_pointer_cast<OpenAIProvider>(
        std::dynamic_pointer_cast<FallbackAgentProvider>(chain)->rungs()[1].provider);
    // These are the defaults when the environment sets no reasoning effort.
    EXPECT_EQ(rung->reasoningEffort, "high");
    EXPECT_EQ(rung->maxTokens, 4096);

    // The value is trimmed and compared without regard to case, so " OFF " turns the chain off and
    // leaves a single provider.
    auto single = AgentProviderFactory::resolve(
        inputs({{"OPENAI_API_KEY", "sk"}, {"VELNOR_AGENT_FALLBACK", " OFF "}}));
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAIProvider>(single));

    // A provider that is recognised but cannot be built gives null; the OpenAI key is not used in
    // its place. An unknown name such as "foo" does fall back to OpenAI, and then as a single
    // provider, not a chain.
    EXPECT_EQ(AgentProviderFactory::resolve(
                  inputs({{"OPENAI_API_KEY", "sk"}, {"VELNOR_MODEL_PROVIDER", "Claude"}})),
              nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAIProvider>(AgentProviderFactory::resolve(
        inputs({{"OPENAI_API_KEY", "sk"}, {"VELNOR_MODEL_PROVIDER", "foo"}}))));
    EXPECT_TRUE(std::dynamic_pointer_cast<SelfHostProvider>(AgentProviderFactory::resolve(
        inputs({{"VELNOR_SELFHOST_ENDPOINT", "http://127.0.0.1:8000/v1"}}))));

    // The Kimi rung needs both its key and the switch, and it goes last. The reasoning effort is
    // trimmed but keeps its capital M.
    auto four = AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"},
                                                      {"MOONSHOT_API_KEY", "mk"},
                                                      {"VELNOR_ENABLE_KIMI_RUNG", "yes"},
                                                      {"OPENAI_REASONING_EFFORT", " Medium "}}));
    EXPECT_EQ(labels(four), (std::vector<std::string>{"gpt-5.6-luna", "gpt-5.6-terra",
                                                      "gpt-5.6-sol", "kimi-k3"}));
    EXPECT_EQ(std::dynamic_pointer_cast<OpenAIProvider>(
                  std::dynamic_pointer_cast<FallbackAgentProvider>(four)->rungs()[0].provider)
                  ->reasoningEffort,
              "Medium");
    // "2" does not count as yes, so the chain stays at three rungs although the key is present.
    EXPECT_EQ(labels(AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"},
                                                           {"MOONSHOT_API_KEY", "mk"},
                                                           {"VELNOR_ENABLE_KIMI_RUNG", "2"}})))
                  .size(),
              3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<KimiAgentProvider>(AgentProviderFactory::resolve(
        inputs({{"MOONSHOT_API_KEY", "mk"}, {"VELNOR_MODEL_PROVIDER", "moonshot"}}))));
}

TEST_F(AgentProviderFactoryTest, KeyFilesOnlyPrivateAndWhenAllowed) {
    // The newline is not part of the key and must be trimmed, as the comparison below shows.
    std::ofstream(dir / "openai-api-key") << "sk-from-file\n";
    ::chmod((dir / "openai-api-key").c_str(), 0600);
    // A key of spaces only counts as absent, which lets the file be used. Turning the fallback off
    // gives a bare OpenAIProvider, so its key can be read directly.
    auto in = inputs({{"OPENAI_API_KEY", "   "}, {"VELNOR_AGENT_FALLBACK", "off"}});
    auto provider = std::dynamic_pointer_cast<OpenAIProvider>(AgentProviderFactory::resolve(in));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->apiKey(), "sk-from-file");
    in.allowFileFallback = false;
    EXPECT_EQ(AgentProviderFactory::resolve(in), nullptr);
    in.allowFileFallback = true;
    ::chmod((dir / "openai-api-key").c_str(), 0640);
    // Mode 0640 lets the group read the file, and that is enough for it to be ignored, even with
    // file fallback allowed.
    EXPECT_EQ(AgentProviderFactory::resolve(in), nullptr);
    // The keychain is asked for the same name as the key file. The file is still group-readable
    // here, so the key can only come from the keychain.
    in.keychain = [](std::string_view account) -> std::optional<std::string> {
        return account == "openai-api-key" ? std::optional<std::string>("sk-keychain")
                                           : std::nullopt;
    };
    EXPECT_EQ(
        std::dynamic_pointer_cast<OpenAIProvider>(AgentProviderFactory::resolve(in))->apiKey(),
        "sk-keychain");
}

// The chain's escalations go to the session's escalation log and nowhere else.
TEST_F(AgentProviderFactoryTest, EscalationsAreRecordedInTheSessionLogOnly) {
    auto chain = std::dynamic_pointer_cast<FallbackAgentProvider>(
        AgentProviderFactory::resolve(inputs({{"OPENAI_API_KEY", "sk"}})));
    ASSERT_TRUE(chain);
    // The session log is shared by the whole process, so it is cleared before the check, and again
    // at the end so that other tests do not see this entry.
    ModelEscalationLog::session().clear();
    // Capturing starts after the chain is built, so the check for an empty log covers only the
    // escalation itself.
    testing::LogCapture log;
    // Calls the chain's callback directly, so no failing model request is needed to produce an
    // escalation.
    chain->onEscalate("gpt-5.6-luna", "gpt-5.6-terra", "HTTP 503");
    const auto recorded = ModelEscalationLog::session().snapshot().entries;
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].from, "gpt-5.6-luna");
    EXPECT_EQ(recorded[0].to, "gpt-5.6-terra");
    EXPECT_EQ(recorded[0].reason, "HTTP 503");
    EXPECT_TRUE(log.entries().empty()) << log.text();
    ModelEscalationLog::session().clear();
}

}  // namespace
}  // namespace velnor
