#pragma once

// The kind of mark in front of a channel's name, as ChannelIdentityMark draws it: a symbol on a
// round plate, the hash sign (the "number" symbol, drawn as the character itself), an emoji, or
// the avatar of the member the channel's identity names. The sidebar,
// the header above a channel and the search results hand it to QML as one of these values.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace velnor {

class ChannelMark : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A channel mark's kind is a value.")

  public:
    enum class Kind { Symbol, Hash, Emoji, Member };
    Q_ENUM(Kind)

    // The kind of a plain symbol mark: the hash sign for "number", else the symbol.
    static Kind symbolKind(const QString& symbol) {
        return symbol == QStringLiteral("number") ? Kind::Hash : Kind::Symbol;
    }
};

}  // namespace velnor
