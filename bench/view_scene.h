#pragma once

// One QML view of a feature folder in an offscreen window with the app's fonts and theme, for the
// benchmarks that time a page's first frame. Include it after the core headers (Qt keywords).

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QUrl>
#include <utility>

#include <benchmark/benchmark.h>

#include "core/platform/storage/user_defaults.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor::bench_views {

struct ViewScene {
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickView view{&engine, nullptr};
    QString folder;  // "directory", "passport", ...

    ViewScene(QString featureFolder, QSize size) : folder(std::move(featureFolder)) {
        AppearanceFonts::load();
        DesignTheme::attach(engine, appearance);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
    }
    void show(const char* file, QObject* viewModel) {
        view.setInitialProperties({{"viewModel", QVariant::fromValue(viewModel)}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/") + folder + QLatin1Char('/') +
                            QString::fromUtf8(file)));
        view.show();
        frame();
    }
    void clear() {
        view.setSource(QUrl());
        frame();
    }
    // Events handled and one frame drawn.
    void frame() {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grabWindow());
    }
};

}  // namespace velnor::bench_views
