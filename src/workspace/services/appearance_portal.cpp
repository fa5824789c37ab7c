/*
 * Reads three desktop settings over D-Bus and keeps them in one DesktopAppearance value. `start`
 * subscribes to changes and then sends the reads. Their replies and later change signals both end
 * in `apply`, which stores the new value and emits `changed` only when something differs.
 * `pendingReads_` counts the reads still open, and `firstAnswersArrived` is emitted when it falls
 * to zero, which is what `waitForFirstAnswers` waits for after `start`.
 */
#include "workspace/services/appearance_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>

namespace velnor {

namespace {

const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kContrast = QStringLiteral("contrast");
const QString kEnableAnimations = QStringLiteral("enable-animations");

QVariant unwrapped(QVariant value) {
    // Variants nest: a QDBusVariant inside a QVariant, sometimes twice.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

AppearancePortal::AppearancePortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // The change signal's slot is matched by its parameter types' names, so the variant type
    // must be known before the first signal arrives.
    qRegisterMetaType<QDBusVariant>();
}

// Widening to 64 bits lets one sign check serve every accepted type: an Int of -1 gives nothing,
// while a UInt of 4294967295 stays positive and is returned whole.
std::optional<std::uint32_t> AppearancePortal::unsignedValue(const QVariant& value) {
    const QVariant inner = unwrapped(value);
    switch (inner.metaType().id()) {
        case QMetaType::UInt:
        case QMetaType::Int:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const qlonglong number = inner.toLongLong();
            if (number < 0)
                return std::nullopt;
            return static_cast<std::uint32_t>(number);
        }
        default:
            return std::nullopt;
    }
}

// Only a real boolean counts; an integer 1 gives nothing instead of being converted to true.
std::optional<bool> AppearancePortal::booleanValue(const QVariant& value) {
    const QVariant inner = unwrapped(value);
    if (inner.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return inner.toBool();
}

void AppearancePortal::start() {
    // Without a bus no read is counted, so a later `waitForFirstAnswers` returns at once.
    if (!bus_.isConnected()) {
        emit firstAnswersArrived();
        return;
    }
    // Subscribing before reading means a change made while the reads are under way still arrives
    // as a signal.
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                 QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Replies are handled on the event loop, so the count reaches three before the first can lower
    // it, and the three reads together emit `firstAnswersArrived` once.
    read(kAppearanceNamespace, kColorScheme, false);
    read(kAppearanceNamespace, kContrast, false);
    read(kInterfaceNamespace, kEnableAnimations, false);
}

void AppearancePortal::waitForFirstAnswers(int timeoutMs) {
    // With nothing pending the signal may already have been emitted, and the loop would then run
    // until the timeout.
    if (pendingReads_ == 0)
        return;
    QEventLoop loop;
    // A timeout ends only the wait: the reads stay pending, and their late answers are still
    // applied and announced through `changed`.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    connect(this, &AppearancePortal::firstAnswersArrived, &loop, &QEventLoop::quit);
    loop.exec();
}

void AppearancePortal::read(const QString& nameSpace, const QString& key, bool legacyMethod) {
    auto message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        legacyMethod ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    message << nameSpace << key;
    ++pendingReads_;
    // The 2000 ms limit turns a missing reply into an error, so each read finishes and is counted
    // off.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, nameSpace, key, legacyMethod] {
                watcher->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *watcher;
                if (reply.isError()) {
                    // Portals older than version 2 know only Read.
                    if (!legacyMethod && reply.error().type() == QDBusError::UnknownMethod) {
                        // The retry raises the count before `answered` lowers it for the failed
                        // call: with one read left it goes 1, 2, 1, so the first answers are not
                        // announced early.
                        read(nameSpace, key, true);
                    }
                } else {
                    available_ = true;
                    apply(nameSpace, key, reply.argumentAt(0));
                }
                answered();
            });
}

void AppearancePortal::answered() {
    if (--pendingReads_ == 0)
        emit firstAnswersArrived();
}

void AppearancePortal::onSettingChanged(const QString& nameSpace, const QString& key,
                                        const QDBusVariant& value) {
    apply(nameSpace, key, value.variant());
}

void AppearancePortal::apply(const QString& nameSpace, const QString& key, const QVariant& value) {
    DesktopAppearance next = current_;
    if (nameSpace == kAppearanceNamespace && key == kColorScheme)
        next.colorScheme = desktop_appearance::colorSchemeFromPortal(unsignedValue(value));
    else if (nameSpace == kAppearanceNamespace && key == kContrast)
        next.increasedContrast =
            desktop_appearance::increasedContrastFromPortal(unsignedValue(value));
    else if (nameSpace == kInterfaceNamespace && key == kEnableAnimations)
        next.reduceMotion = desktop_appearance::reduceMotionFromAnimations(booleanValue(value));
    else
        return;
    if (next == current_)
        return;
    // Stored before the signal, so a slot that calls `current` sees the new value.
    current_ = next;
    emit changed();
}

}  // namespace velnor
