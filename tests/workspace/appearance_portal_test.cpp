#include "workspace/services/appearance_portal.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <functional>
#include <map>

#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

TEST(AppearancePortalValues, UnwrapsNestedVariantsAndRefusesOtherTypes) {
    const QVariant direct = QVariant::fromValue(1u);
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)));
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    EXPECT_EQ(AppearancePortal::unsignedValue(direct), 1u);
    EXPECT_EQ(AppearancePortal::unsignedValue(once), 2u);
    EXPECT_EQ(AppearancePortal::unsignedValue(twice), 2u);
    // QVariant itself would convert the text "1" to a number, so this holds only if the stored
    // type is checked before the value is taken.
    EXPECT_EQ(AppearancePortal::unsignedValue(QVariant(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(AppearancePortal::unsignedValue(QVariant(-1)), std::nullopt);
    // An empty optional does not equal false, so this passes only when a real false was unwrapped.
    EXPECT_EQ(AppearancePortal::booleanValue(QVariant::fromValue(QDBusVariant(false))), false);
    EXPECT_EQ(AppearancePortal::booleanValue(QVariant(1u)), std::nullopt);
}

// A private session bus that starts nothing on demand, in a temporary folder.
class PrivateBus {
  public:
    PrivateBus() {
        // The stream is a temporary: it is closed, and the file complete, at the end of this
        // statement, before the daemon reads it.
        std::ofstream(dir_ / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:dir=" << dir_.path().string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>";
        // Without forking, the daemon stays this process's own child, so the destructor's kill
        // reaches it. The address goes to standard output, where it is read below.
        bus_.start("dbus-daemon",
                   {"--nofork", "--print-address=1",
                    QString::fromStdString("--config-file=" + (dir_ / "bus.conf").string())});
        // If the daemon is missing or prints nothing within five seconds, the address stays empty;
        // tests check for that before they connect.
        if (bus_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(bus_.readLine().trimmed());
    }
    ~PrivateBus() {
        // Qt keeps connections by name for the whole process. Left open, "portal-service" from one
        // test would be handed to the next, still tied to a dead daemon.
        for (const auto& name : names_)
            QDBusConnection::disconnectFromBus(name);
        bus_.kill();
        bus_.waitForFinished(5000);
    }

    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }
    const QString& address() const { return address_; }

  private:
    // Declared first and so destroyed last: the folder with the socket and configuration outlives
    // the process object.
    testing::TempDir dir_;
    QProcess bus_;
    QString address_;
    QStringList names_;
};

// A stand-in settings portal: answers ReadOne (or, as an old portal, only Read) from a table.
class StandInPortal : public QDBusVirtualObject {
  public:
    std::map<std::pair<QString, QString>, QVariant> settings;
    bool legacyOnly = false;

    QString introspect(const QString&) const override { return {}; }
    // Returns true on every path because each has already sent its reply; false would make Qt
    // answer with an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const bool readOne = message.member() == QStringLiteral("ReadOne");
        const bool read = message.member() == QStringLiteral("Read");
        if ((!readOne && !read) || (readOne && legacyOnly)) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no such method"));
            return true;
        }
        const auto args = message.arguments();
        // A missing argument reads as an empty string here, so a malformed call ends in the
        // not-found reply.
        const auto found = settings.find({args.value(0).toString(), args.value(1).toString()});
        if (found == settings.end()) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), "no such setting"));
            return true;
        }
        // For a stored 1, ReadOne answers variant(1) and Read answers variant(variant(1)).
        QVariant value = QVariant::fromValue(QDBusVariant(found->second));
        if (read)  // the old method wraps the value once more
            value = QVariant::fromValue(QDBusVariant(value));
        connection.send(message.createReply(value));
        return true;
    }

    void change(const QDBusConnection& connection, const QString& nameSpace, const QString& key,
                const QVariant& value) {
        // The table changes before the signal leaves, so a read made on receiving it gets the new
        // value.
        settings[{nameSpace, key}] = value;
        auto signal = QDBusMessage::createSignal(QString::fromLatin1(AppearancePortal::kPath),
                                                 QString::fromLatin1(AppearancePortal::kInterface),
                                                 QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        connection.send(signal);
    }
};

// Sends a change until the portal reader has it. The reader follows signals of the portal's name
// once the bus has told it who owns that name, an answer that may come after the first signal.
bool changeUntil(StandInPortal& stand, const QDBusConnection& service, const QString& nameSpace,
                 const QString& key, const QVariant& value, const std::function<bool()>& seen) {
    // At most 25 waits of 200 ms, about five seconds. Repeating a change is harmless, as it
    // carries the same value.
    for (int attempt = 0; attempt < 25; ++attempt) {
        stand.change(service, nameSpace, key, value);
        // Waiting runs the event loop, which the reader needs to receive the signal on this
        // thread.
        if (QTest::qWaitFor(seen, 200))
            return true;
    }
    return false;
}

bool serve(QDBusConnection& connection, StandInPortal& portal) {
    // The path is registered only if the name was obtained.
    return connection.registerService(QString::fromLatin1(AppearancePortal::kService)) &&
           connection.registerVirtualObject(QString::fromLatin1(AppearancePortal::kPath), &portal);
}

TEST(AppearancePortal, ReadsTheDesktopAndFollowsItsChangesOverABus) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    StandInPortal stand;
    // Contrast is left out of the table, so asking for it gets the not-found error; the portal
    // must count as available all the same.
    stand.settings[{"org.freedesktop.appearance", "color-scheme"}] = QVariant::fromValue(1u);
    stand.settings[{"org.gnome.desktop.interface", "enable-animations"}] = false;
    auto service = bus.connect(QStringLiteral("portal-service"));
    ASSERT_TRUE(serve(service, stand));

    AppearancePortal portal(bus.connect(QStringLiteral("portal-client")));
    // Watches from before the start; the count is compared further down.
    QSignalSpy changed(&portal, &AppearancePortal::changed);
    portal.start();
    portal.waitForFirstAnswers(5000);
    EXPECT_TRUE(portal.isAvailable());
    EXPECT_EQ(portal.current(), (DesktopAppearance{ColorScheme::dark, false, true}));

    ASSERT_TRUE(changeUntil(stand, service, "org.freedesktop.appearance", "color-scheme",
                            QVariant::fromValue(2u),
                            [&] { return portal.current().colorScheme == ColorScheme::light; }));
    ASSERT_TRUE(changeUntil(stand, service, "org.freedesktop.appearance", "contrast",
                            QVariant::fromValue(1u),
                            [&] { return portal.current().increasedContrast; }));
    // Settings of other namespaces change nothing.
    const auto before = changed.count();
    // Signals from one sender arrive in order, so once the contrast change sent last is seen, the
    // two before it have been handled too. The count may then have grown by one only. The accent
    // colour shares the followed namespace, so the key must be told apart as well.
    stand.change(service, "org.gnome.desktop.interface", "font-name", QStringLiteral("Inter"));
    stand.change(service, "org.freedesktop.appearance", "accent-color", QVariant::fromValue(3u));
    stand.change(service, "org.freedesktop.appearance", "contrast", QVariant::fromValue(0u));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.current().increasedContrast; }, 5000));
    EXPECT_EQ(changed.count(), before + 1);
}

TEST(AppearancePortal, AnOldPortalIsReadThroughRead) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    StandInPortal stand;
    // ReadOne now fails as an unknown method, so dark can only come from falling back to Read and
    // removing both layers.
    stand.legacyOnly = true;
    stand.settings[{"org.freedesktop.appearance", "color-scheme"}] = QVariant::fromValue(1u);
    auto service = bus.connect(QStringLiteral("portal-service"));
    ASSERT_TRUE(serve(service, stand));
    AppearancePortal portal(bus.connect(QStringLiteral("portal-client")));
    portal.start();
    portal.waitForFirstAnswers(5000);
    EXPECT_EQ(portal.current().colorScheme, ColorScheme::dark);
}

TEST(AppearancePortal, WithoutAPortalTheDesktopIsLight) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    AppearancePortal portal(bus.connect(QStringLiteral("portal-client")));
    // The daemon runs but nobody owns the portal's name: the failed reads must still end the wait,
    // and announce it once.
    QSignalSpy answered(&portal, &AppearancePortal::firstAnswersArrived);
    portal.start();
    portal.waitForFirstAnswers(5000);
    EXPECT_EQ(answered.count(), 1);
    EXPECT_FALSE(portal.isAvailable());
    EXPECT_EQ(portal.current(), DesktopAppearance{});

    // No connection was ever opened under this name, so the object is a disconnected one.
    AppearancePortal noBus(QDBusConnection(QStringLiteral("not-connected")));
    QSignalSpy noBusAnswered(&noBus, &AppearancePortal::firstAnswersArrived);
    noBus.start();
    // Nothing waits between the start and this check, so without a bus the signal has to be
    // emitted inside start() itself.
    EXPECT_EQ(noBusAnswered.count(), 1);
    EXPECT_EQ(noBus.current(), DesktopAppearance{});
}

}  // namespace
}  // namespace velnor
