#include "workspace/app/loopback_test_backend.h"

#include <algorithm>

namespace velnor::loopback_test_backend {

namespace {

class RebasingTransport final : public HttpTransport {
  public:
    RebasingTransport(std::string loopback, std::shared_ptr<HttpTransport> next)
        : loopback_(std::move(loopback)), next_(std::move(next)) {}

    std::unique_ptr<HttpStream> open(const HttpRequest& request, std::stop_token stop) override {
        const std::string_view url = request.url;
        // The origin exactly: followed by the path, or nothing.
        if (url.starts_with(kOrigin) &&
            (url.size() == kOrigin.size() || url[kOrigin.size()] == '/')) {
            HttpRequest rebased = request;
            rebased.url = loopback_ + std::string(url.substr(kOrigin.size()));
            return next_->open(rebased, stop);
        }
        return next_->open(request, stop);
    }

  private:
    std::string loopback_;
    std::shared_ptr<HttpTransport> next_;
};

}  // namespace

std::optional<std::string> loopbackAddress(AuthBuildFlavor compiled, const char* url) {
    if (compiled != AuthBuildFlavor::test && compiled != AuthBuildFlavor::development)
        return std::nullopt;
    if (!url)
        return std::nullopt;
    static constexpr std::string_view prefix = "http://127.0.0.1:";
    const std::string_view text(url);
    if (!text.starts_with(prefix))
        return std::nullopt;
    const std::string_view port = text.substr(prefix.size());
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(text);
}

SupabaseConfig configuration() {
    return {std::string(kOrigin), std::string(kAnonKey)};
}

std::shared_ptr<HttpTransport> transport(std::string loopback,
                                         std::shared_ptr<HttpTransport> next) {
    return std::make_shared<RebasingTransport>(std::move(loopback), std::move(next));
}

}  // namespace velnor::loopback_test_backend
