#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace valdrun {

// The one map from the views' symbol names ("cable.connector",
// "location.fill", …) to the Tabler icons the application ships (MIT, see
// icons/tabler/LICENSE). Views name icons by symbol name only; the `Icon`
// item (IconItem) draws them, tinted.
//
// To use a symbol that is not listed yet: copy the SVG from the @tabler/icons
// package into icons/tabler/outline (or filled), list it in the resources in
// Valdrun/CMakeLists.txt and add one line to the table in IconCatalog.cpp.
class IconCatalog {
public:
    // The resource path of the SVG (":/icons/tabler/outline/usb.svg"), or none
    // for a name the application does not ship.
    static std::optional<QString> resourcePath(QStringView symbolName);

    // The icon's SVG with its drawing colour (Tabler's currentColor) set to
    // `color` (without its alpha, which SVG colours lack); none for a name the
    // application does not ship.
    static std::optional<QByteArray> tintedSvg(QStringView symbolName, const QColor& color);

    // Every symbol name listed, in table order.
    static QStringList symbolNames();
};

}  // namespace valdrun
