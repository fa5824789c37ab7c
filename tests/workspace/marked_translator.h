#pragma once

// A translation of one catalogue context that shows a text was looked up: each text of that
// context comes back in guillemets; every other text is left to the next translator. Installed
// for its lifetime.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <utility>

namespace velnor::testing_i18n {

class MarkedTranslator final : public QTranslator {
  public:
    explicit MarkedTranslator(QByteArray context) : context_(std::move(context)) {
        QCoreApplication::installTranslator(this);
    }
    ~MarkedTranslator() override { QCoreApplication::removeTranslator(this); }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QByteArrayView(context) != QByteArrayView(context_))
            return {};
        return QStringLiteral("\u00AB") + QString::fromUtf8(source) + QStringLiteral("\u00BB");
    }

  private:
    QByteArray context_;
};

}  // namespace velnor::testing_i18n
