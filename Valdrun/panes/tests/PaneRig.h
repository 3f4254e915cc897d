#pragma once

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/DeviceRowListModel.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/ui/IconCatalog.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/AppRig.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <string_view>
#include <vector>

namespace valdrun::testing {

// The model over test doubles on a manual clock, and one main window's state
// showing a section (so that section's monitor runs), with the display clock
// following both monitors as the application's does. What an earlier run
// left goes into `rig` before `open`.
struct PaneRig {
    ManualClock clock;
    AppRig rig{clock};
    std::unique_ptr<DisplayClock> display;
    std::unique_ptr<ContentViewState> state;

    void open(NetworkSection section) {
        ValdrunModel& model = rig.start();
        display = std::make_unique<DisplayClock>(clock);
        display->watch(&model.bluetoothTrackers());
        display->watch(&model.localNetwork());
        state = std::make_unique<ContentViewState>(model, model.bluetoothTrackers(), model.localNetwork(),
                                                   rig.defaults());
        state->setNetwork(section);
        state->windowShown();
    }
};

// The application's windows over the model on a manual clock, with one main
// window open. What an earlier run left, and which platform services stand
// in for the doubles, go into `rig` before `open`.
struct PaneWindow {
    ManualClock clock;
    AppRig rig{clock};
    // After the rig: the windows go before the model.
    std::unique_ptr<AppScenes> scenes;
    MainWindowScene* main = nullptr;

    // Starts the model and opens the main window.
    void open() {
        rig.start();
        scenes = std::make_unique<AppScenes>(rig.model(), rig.defaults(), clock);
        main = scenes->openMainWindow();
    }
};

// The symbols of `symbols` (symbol names) that no icon is shipped for.
inline QStringList unshippedSymbols(const std::vector<std::string_view>& symbols) {
    QStringList missing;
    for (const auto symbol : symbols) {
        const QString name = QString::fromUtf8(symbol.data(), qsizetype(symbol.size()));
        if (!IconCatalog::resourcePath(name)) missing.append(name);
    }
    return missing;
}

// A sidebar's rows as text, one per row:
// "section | name | subtitle | symbol colour | badge/tooltip,…".
inline QStringList describeRows(const DeviceRowListModel& rows) {
    QStringList described;
    for (const auto& row : rows.rows()) {
        QStringList badges;
        for (const auto& badge : row.badges) {
            const QVariantMap map = badge.toMap();
            badges.append(map.value(QStringLiteral("symbol")).toString() + u'/' +
                          map.value(QStringLiteral("tooltip")).toString());
        }
        described.append(QStringList{row.section, row.name, row.subtitle, row.symbol + u' ' + row.symbolColour,
                                     badges.join(u',')}
                             .join(QStringLiteral(" | ")));
    }
    return described;
}

}  // namespace valdrun::testing
