#include "workspace/services/inbound_listener_keeper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSignalSpy>

#include "core/platform/concurrency/manual_main_executor.h"
#include "workspace/services/inbound_webhook_receiver.h"
#include "workspace/viewmodels/shell/inbound_listener_notice_view_model.h"

namespace velnor {
namespace {

using namespace std::chrono_literals;

// Another program holding a port on 127.0.0.1, as a squatter would; 0 when none could be had.
struct Squatter {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::uint16_t port = 0;
    Squatter() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~Squatter() { leave(); }
    void leave() {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
};

InboundWebhookReceiver::Options onPort(std::uint16_t port) {
    InboundWebhookReceiver::Options options;
    options.port = port;
    return options;
}

// A listener for the port another program holds.
struct KeeperFixture : ::testing::Test {
    Squatter squatter;
    InboundWebhookReceiver receiver{
        [](const InboundWebhookRequest&, std::stop_token) { return InboundWebhookResponse{}; },
        onPort(squatter.port)};
    ManualMainExecutor executor;

    void SetUp() override { ASSERT_NE(squatter.port, 0); }
};

// The port taken when the listener should start: the window gets the notice (naming the port),
// the listener tries again on its delay and binds once the other program has let go; then the
// notice goes. Stopped, it neither listens nor tries again.
TEST_F(KeeperFixture, APortTakenIsToldInTheWindowAndRetriedUntilItBinds) {
    InboundListenerNoticeViewModel window;
    InboundListenerKeeper* keeperRef = nullptr;
    InboundListenerKeeper keeper(
        receiver, executor, [&] { window.setNotice(keeperRef->notice()); }, 10s);
    keeperRef = &keeper;
    QSignalSpy changed(&window, &InboundListenerNoticeViewModel::noticeChanged);

    keeper.listen();
    EXPECT_FALSE(receiver.isListening());
    ASSERT_TRUE(window.shown());
    EXPECT_EQ(changed.count(), 1);
    const QVariantMap notice = window.notice();
    EXPECT_EQ(notice.value("title").toString(),
              "Texts from the iMessage bridge are not received");
    EXPECT_TRUE(notice.value("message").toString().contains(
        QString("127.0.0.1:%1").arg(squatter.port)));
    EXPECT_TRUE(notice.value("accessibleText").toString().startsWith("Error. "));

    // Still taken at the next try: the notice stays, unchanged.
    executor.advance(10s);
    EXPECT_FALSE(receiver.isListening());
    EXPECT_TRUE(window.shown());
    EXPECT_EQ(changed.count(), 1);

    squatter.leave();
    executor.advance(9s);
    EXPECT_FALSE(receiver.isListening()) << "not before its delay";
    executor.advance(1s);
    EXPECT_TRUE(receiver.isListening());
    EXPECT_EQ(receiver.port(), squatter.port);
    EXPECT_FALSE(window.shown());
    EXPECT_TRUE(window.notice().isEmpty());

    keeper.stop();
    EXPECT_FALSE(receiver.isListening());
    executor.advance(60s);
    EXPECT_FALSE(receiver.isListening());
    EXPECT_EQ(executor.pendingCount(), 0u);
}

// A retry posted before the listener was stopped, or before its keeper went, does nothing.
TEST_F(KeeperFixture, ARetryAfterStopOrTheKeepersEndIsDropped) {
    {
        InboundListenerKeeper keeper(receiver, executor, {}, 10s);
        keeper.listen();
        keeper.stop();
        EXPECT_EQ(keeper.notice(), std::nullopt);
        keeper.listen();
        ASSERT_TRUE(keeper.notice());
    }
    squatter.leave();
    executor.advance(30s);
    EXPECT_FALSE(receiver.isListening());
}

}  // namespace
}  // namespace velnor
