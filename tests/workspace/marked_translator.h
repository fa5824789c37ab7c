#pragma once

// A translation that shows a text was looked up: every text of one context comes back in
// guillemets, for as long as the translator lives.

#include <QByteArray>
#include <QCoreApplication>
#include <QTranslator>

namespace velnor::testing_workspace {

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

}  // namespace velnor::testing_workspace
