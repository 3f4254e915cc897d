/*
 * Maps symbol names to Tabler SVG files in the Qt resources through a fixed table. resourcePath
 * scans the table for a name; tintedSvg loads the mapped file and recolours it; symbolNames lists
 * every name in table order. A name not in the table gives neither a path nor an SVG.
 */
#include "Valdrun/ui/IconCatalog.h"

#include <QFile>

#include <array>
#include <string_view>
#include <utility>

namespace valdrun {

namespace {

// Symbol name → Tabler file. Names ending in ".fill" map to the outline icon
// unless Tabler's filled form carries the meaning (a filled pin, badge, check).
constexpr std::array table{
    std::pair{u"bicycle", u"outline/bike"},
    std::pair{u"dot.radiowaves.left.and.right", u"outline/access-point"},
    std::pair{u"cable.connector", u"outline/usb"},
    std::pair{u"cable.connector.slash", u"outline/plug-connected-x"},
    std::pair{u"antenna.radiowaves.left.and.right.slash", u"outline/antenna-bars-off"},
    std::pair{u"sensor.tag.radiowaves.forward", u"outline/device-airtag"},
    std::pair{u"sensor.tag.radiowaves.forward.fill", u"outline/device-airtag"},
    std::pair{u"shield.checkered", u"outline/shield-checkered"},
    std::pair{u"location.fill", u"filled/location"},
    std::pair{u"location.slash", u"outline/location-off"},
    std::pair{u"mappin.circle.fill", u"filled/map-pin"},
    std::pair{u"map", u"outline/map"},
    std::pair{u"viewfinder", u"outline/viewfinder"},
    std::pair{u"arrow.clockwise", u"outline/refresh"},
    std::pair{u"message", u"outline/message"},
    std::pair{u"message.fill", u"outline/message"},
    std::pair{u"arrow.up.circle.fill", u"filled/circle-arrow-up"},
    std::pair{u"scope", u"outline/current-location"},
    std::pair{u"bell.badge.fill", u"filled/bell-ringing"},
    std::pair{u"questionmark.circle", u"outline/help-circle"},
    std::pair{u"waveform.path.ecg", u"outline/activity-heartbeat"},
    std::pair{u"arrow.up.right", u"outline/arrow-up-right"},
    std::pair{u"equal", u"outline/equal"},
    std::pair{u"arrow.down.right", u"outline/arrow-down-right"},
    std::pair{u"checkmark.shield.fill", u"filled/shield-check"},
    std::pair{u"exclamationmark.triangle.fill", u"filled/alert-triangle"},
    std::pair{u"network", u"outline/network"},
    std::pair{u"network.slash", u"outline/network-off"},
    std::pair{u"checkmark.circle.fill", u"filled/circle-check"},
    std::pair{u"desktopcomputer", u"outline/device-desktop"},
    std::pair{u"laptopcomputer", u"outline/device-laptop"},
    std::pair{u"appletv.fill", u"outline/device-tv"},
    std::pair{u"hifispeaker.fill", u"outline/device-speaker"},
    std::pair{u"printer.fill", u"outline/printer"},
    std::pair{u"externaldrive.connected.to.line.below.fill", u"outline/server-2"},
    std::pair{u"bonjour", u"outline/broadcast"},
    std::pair{u"gear", u"outline/settings"},
    std::pair{u"info.circle", u"outline/info-circle"},
};

}  // namespace

// A linear scan that returns on the first match. For example, "gear" gives
// ":/icons/tabler/outline/settings.svg".
std::optional<QString> IconCatalog::resourcePath(QStringView symbolName) {
    for (const auto& [name, file] : table) {
        // The comparison is exact and case-sensitive, so "Gear" finds nothing.
        if (symbolName == QStringView(name)) {
            return QStringLiteral(":/icons/tabler/") + QStringView(file).toString() + QStringLiteral(".svg");
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> IconCatalog::tintedSvg(QStringView symbolName, const QColor& color) {
    const auto path = resourcePath(symbolName);
    // A name outside the table yields nullopt rather than an empty SVG.
    if (!path) return std::nullopt;
    QFile file(*path);
    // A mapped file missing from the resources also yields nullopt.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray svg = file.readAll();
    // Each "currentColor" becomes the colour as #rrggbb with alpha dropped, so opaque red gives
    // "#ff0000". A file without "currentColor" comes back untinted.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

QStringList IconCatalog::symbolNames() {
    QStringList names;
    // Names come out in table order, including the ".fill" variants that share a file with their
    // outline name.
    for (const auto& entry : table) names.append(QStringView(entry.first).toString());
    return names;
}

}  // namespace valdrun
