// The connector proxy's answers (consent, execute, connections, initiate) are outside input:
// whatever comes back, the connector answers with a text and never throws, and an action whose
// consent answer held no token never runs.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/services/connectors/composio_connector.h"
#include "core/services/connectors/composio_service.h"

namespace {

using namespace velnor;

// Gives every request the same status and body, whatever its URL, so one input drives each step of
// a connector call. It keeps no script position, which makes the order of requests irrelevant to
// the answers.
class ScriptedTransport final : public HttpTransport {
  public:
    explicit ScriptedTransport(std::string body, int status)
        : body_(std::move(body)), status_(status) {}
    HttpResponse send(const HttpRequest& request, std::stop_token) override {
        ++sent;
        if (request.url.ends_with("/tools/execute"))
            ++executed;
        HttpResponse response;
        response.status = status_;
        response.body = body_;
        return response;
    }
    // Only whole answers are scripted; a caller that asks for a stream gets an HttpError.
    std::unique_ptr<HttpStream> open(const HttpRequest&, std::stop_token) override {
        throw HttpError(HttpErrorKind::invalidRequest);
    }
    int sent = 0;
    int executed = 0;

  private:
    std::string body_;
    int status_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Covers the even numbers from 150 to 660, so refusals and out-of-range statuses occur as well
    // as successes: byte 25 gives 200, byte 127 gives 404.
    const int status = 150 + data[0] * 2;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    auto transport = std::make_shared<ScriptedTransport>(body, status);
    ComposioConfig config{"https://proxy.example/v1",
                          *TenantID<WorkspaceScope>::parse("6f1c2b64-1d55-4a9e-9e8c-3c1a0b7e2f01"),
                          [](std::stop_token) { return std::optional<std::string>("t"); }};
    ComposioConnector connector(config, transport);
    const auto action = connector.execute("send_email", {{"to", "a@b.example"}},
                                          ConnectorApproval::confirmedByUser, {});
    // Asks for consent separately because the action's result does not show how its consent answer
    // was judged. The transport repeats itself, so this call is judged on the same status and
    // body.
    const auto consent = connector.requestConsent("email.send", {}, std::nullopt, "t", {});
    const bool granted = std::holds_alternative<ConnectorConsentOutcome::Granted>(consent.value);
    // The check runs one way only: a granted consent does not oblige the action to run, since the
    // same body must also serve as its execute answer.
    if (action.ran && !granted)
        __builtin_trap();
    const auto google = connector.execute("connect_google", {}, ConnectorApproval::notAsked, {});
    if (google.text.empty() || action.text.empty())
        __builtin_trap();

    // The connector pages' client reads the same answers and fails only with its typed errors.
    const auto service =
        ComposioService::make(config.workspaceID, ComposioService::Config{config.baseURL},
                              config.accessTokenProvider, transport);
    // Swallows the two accepted error types; any other exception leaves the fuzz target uncaught
    // and ends the run as a crash.
    const auto typed = [](auto&& call) {
        try {
            call();
        } catch (const ComposioServiceError&) {
        } catch (const DecodingError&) {
        }
    };
    typed([&] { (void)service->listConnections({}); });
    typed([&] { (void)service->listEnabledToolkits({}); });
    typed([&] { (void)service->initiateConnection("gmail", {}); });
    return 0;
}
