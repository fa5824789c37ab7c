#include "workspace/viewmodels/sidebar/channel_mark_label.h"

#include <QCoreApplication>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor::channel_mark_label {

namespace {

// `text` is marked where it is written, with QT_TRANSLATE_NOOP, so the translation tools find it.
QString translated(const char* text) {
    return QCoreApplication::translate("ChannelIdentityMark", text);
}

}  // namespace

QString label(const ChannelIdentity& identity) {
    using A = ChannelIdentityAccessibility::Kind;
    const auto spoken = identity.accessibility();
    const auto& name = spoken.displayName;
    switch (spoken.kind) {
        case A::emoji:
            //: Accessible channel-mark label for an explicit emoji and its supplied meaning.
            return QCoreApplication::translate("ChannelIdentityMark", "Channel emoji, %1")
                .arg(toQString(spoken.explicitLabel));
        case A::directMember:
            if (name) {
                //: Accessible channel-mark label for an explicitly identified direct-message
                //: participant.
                return QCoreApplication::translate("ChannelIdentityMark", "Direct message with %1")
                    .arg(toQString(*name));
            }
            return translated(
                QT_TRANSLATE_NOOP("ChannelIdentityMark", "Direct message participant"));
        case A::stableAgent:
            if (name) {
                //: Accessible channel-mark label for an explicitly identified stable agent.
                return QCoreApplication::translate("ChannelIdentityMark", "Agent channel, %1")
                    .arg(toQString(*name));
            }
            return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Agent channel"));
        case A::system:
            switch (spoken.system.value_or(ChannelSystemIdentity::channel)) {
                case ChannelSystemIdentity::channel:
                    return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Channel"));
                case ChannelSystemIdentity::publicChannel:
                    return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Public channel"));
                case ChannelSystemIdentity::privateChannel:
                    return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Private channel"));
                case ChannelSystemIdentity::announcement:
                    return translated(
                        QT_TRANSLATE_NOOP("ChannelIdentityMark", "Announcement channel"));
                case ChannelSystemIdentity::taskBoard:
                    return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Task board"));
            }
            return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Channel"));
        case A::fallback:
            return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Channel"));
    }
    return translated(QT_TRANSLATE_NOOP("ChannelIdentityMark", "Channel"));
}

QString announcement(const QString& base, const ChannelIdentity& identity) {
    using K = ChannelIdentity::Kind;
    if (identity.kind == K::emoji || identity.kind == K::directMember ||
        identity.kind == K::stableAgent)
        return base + QStringLiteral(", ") + label(identity);
    return base;
}

}  // namespace velnor::channel_mark_label
