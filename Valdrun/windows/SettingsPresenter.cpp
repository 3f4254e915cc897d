/*
 * Connects the settings window to the model: the chosen tab and the guard radius are read from and
 * written to the model, and the About tab's texts are built here. The model's change signals are
 * relayed as this presenter's own notifications. The setters write only values that differ from
 * the model's, so a view writing back what it shows causes no further change signal.
 */
#include "Valdrun/windows/SettingsPresenter.h"

#include "Valdrun/map/TileLoader.h"
#include "Valdrun/model/ValdrunModel.h"

#include "core/GuardPanelRules.h"

#ifndef VALDRUN_VERSION
// An empty version makes appVersion report "Development".
#define VALDRUN_VERSION ""
#endif

namespace valdrun {

namespace {

// tabIndex() casts the model's tab to int while setTabIndex() indexes this array, so each tab's
// enum value must equal its position here: general 0, base 1, about 2.
constexpr ValdrunModel::SettingsTab tabs[] = {ValdrunModel::SettingsTab::general, ValdrunModel::SettingsTab::base,
                                              ValdrunModel::SettingsTab::about};

}  // namespace

SettingsPresenter::SettingsPresenter(ValdrunModel& model, const QSettings& defaults, QObject* parent)
    : QObject(parent), model_(model), defaults_(defaults) {
    connect(&model_, &ValdrunModel::selectedSettingsTabChanged, this, &SettingsPresenter::tabIndexChanged);
    connect(&model_, &ValdrunModel::parkingRadiusChanged, this, &SettingsPresenter::parkingRadiusChanged);
}

int SettingsPresenter::tabIndex() const { return static_cast<int>(model_.selectedSettingsTab()); }

void SettingsPresenter::setTabIndex(int index) {
    // An index outside 0–2, such as -1 or 3, is ignored and leaves the model's tab as it is.
    if (index < 0 || index >= static_cast<int>(std::size(tabs))) return;
    // The model announces every assignment; a tab bar writes back what it shows.
    if (tabs[index] != model_.selectedSettingsTab()) model_.setSelectedSettingsTab(tabs[index]);
}

double SettingsPresenter::parkingRadius() const { return model_.parkingRadius(); }

void SettingsPresenter::setParkingRadius(double metres) {
    // The same guard as for the tab: an unchanged radius is not assigned again, so no extra
    // parkingRadiusChanged is sent.
    if (metres != model_.parkingRadius()) model_.setParkingRadius(metres);
}

QString SettingsPresenter::radiusText() const {
    return QString::fromStdString(core::GuardPanel::metresText(model_.parkingRadius()));
}

QString SettingsPresenter::appVersion() {
    const QString version = QStringLiteral(VALDRUN_VERSION);
    return version.isEmpty() ? QStringLiteral("Development") : version;
}

QString SettingsPresenter::aboutTitle() { return QStringLiteral("Corvane Valdrun ") + appVersion(); }

QString SettingsPresenter::legalNotice() {
    return QStringLiteral(
        "Corvane Valdrun and Corvane Tarnwick are separate programs. Valdrun talks to Tarnwick, the GPL-licensed "
        "Meshtastic bridge, only through its standard input and output; each program is licensed on its own terms.");
}

QStringList SettingsPresenter::attributions() const {
    // The tile source is read from the defaults on each call, but the property is declared
    // CONSTANT, so the view reads it once.
    return {QStringLiteral("Icons: Tabler Icons by Paweł Kuna, MIT License."),
            QStringLiteral("Map tiles: ") + map::TileSource::fromSettings(defaults_).attribution};
}

}  // namespace valdrun
