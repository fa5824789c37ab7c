#include <gtest/gtest.h>

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <functional>
#include <map>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/auth_store.h"
#include "tests/core/services/auth/scripted_auth_transport.h"
#include "workspace/viewmodels/auth_view_model.h"

namespace velnor {
namespace {

QStringList gMessages;

void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        gMessages << message;
}

const QString kModuleRoot = QStringLiteral(":/qt/qml/Velnor/");

// Every QML file of the project, relative to the module's root.
QStringList projectQmlFiles() {
    QStringList files;
    QDirIterator it(kModuleRoot, {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(kModuleRoot.size());
    files.sort();
    return files;
}

// The stores a view reads, built over fakes: in-memory keychain, a transport that is never
// answered, virtual time.
struct Stores {
    ManualMainExecutor executor;
    std::shared_ptr<AuthStore> auth = AuthStore::create({
        .resolveConfiguration =
            [] {
                return ValidatedAuthConfiguration::development({"https://proj.example.co", "key"});
            },
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = nullptr,
        .openURL = [](const std::string&) {},
        .webAuth = nullptr,
        .transportOverride = std::make_shared<testing::ScriptedAuthTransport>(),
        .executor = &executor,
        .clock = &executor.clock(),
        .sleeper = &executor.clock(),
    });
    AuthViewModel authViewModel{auth};

    // Walks sign-in through its phases, calling `check` in each, so every binding of a view is
    // evaluated in every state it can show.
    void walkAuth(const std::function<void()>& check) {
        check();  // restoring
        executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
        check();
        authViewModel.signIn();
        check();
        executor.advance(AuthStore::defaultBrowserFlowTimeout);
        check();  // failed
        authViewModel.setDemoName(QStringLiteral("Ada <b>Lovelace</b>"));
        authViewModel.enterLocalDemo();
        check();
        authViewModel.signOut();
        authViewModel.setDemoName({});
        authViewModel.enterLocalDemo();
        check();
    }
};

// The message line shows the view model's text, as plain text.
void expectMessageShown(QObject& view, const AuthViewModel& model) {
    auto* label = view.findChild<QObject*>(QStringLiteral("message"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), model.message());
    EXPECT_EQ(label->property("textFormat").toInt(), Qt::PlainText);
}

struct ViewFixture {
    std::function<QVariantMap(Stores&)> properties;
    std::function<void(Stores&, QObject& view)> exercise;
};

// One row per QML file: the view models it is given and how it is driven.
const std::map<QString, ViewFixture>& fixtures() {
    static const std::map<QString, ViewFixture> table = {
        {QStringLiteral("qml/views/MainWindow.qml"),
         {[](Stores& s) {
              return QVariantMap{{"auth", QVariant::fromValue(&s.authViewModel)}};
          },
          [](Stores& s, QObject& view) {
              s.walkAuth([&] { expectMessageShown(view, s.authViewModel); });
          }}},
        {QStringLiteral("qml/views/EntryView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"auth", QVariant::fromValue(&s.authViewModel)}};
          },
          [](Stores& s, QObject& view) {
              s.walkAuth([&] { expectMessageShown(view, s.authViewModel); });
          }}},
    };
    return table;
}

// Every view of the project loads with its view models, and is driven through their states,
// without a single QML warning or error, so a broken view can never land. A view without a row
// in the table fails: it would otherwise load with no inputs and prove nothing.
TEST(QmlLoad, EveryProjectQmlFileLoadsWithItsViewModelsWithoutWarnings) {
    const QStringList files = projectQmlFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const auto& [file, fixture] : fixtures())
        EXPECT_TRUE(files.contains(file)) << "a fixture for a missing file: " << file.toStdString();

    for (const QString& file : files) {
        const auto row = fixtures().find(file);
        if (row == fixtures().end()) {
            ADD_FAILURE() << file.toStdString() << " has no fixture in the QML load test's table";
            continue;
        }
        gMessages.clear();
        auto previous = qInstallMessageHandler(captureMessages);
        {
            Stores stores;
            QQmlEngine engine;
            QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
                for (const auto& e : errors)
                    gMessages << e.toString();
            });
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
            if (component.isError()) {
                for (const auto& e : component.errors())
                    gMessages << e.toString();
            } else {
                std::unique_ptr<QObject> view(
                    component.createWithInitialProperties(row->second.properties(stores)));
                if (!view)
                    gMessages << QStringLiteral("could not instantiate");
                else
                    row->second.exercise(stores, *view);
            }
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(gMessages.isEmpty()) << file.toStdString() << ":\n"
                                         << gMessages.join('\n').toStdString();
    }
}

}  // namespace
}  // namespace velnor
