#pragma once

#include <QQuickImageProvider>

namespace valdrun {

// Draws the shipped icons in a colour: "image://icon/<aarrggbb>/<design name>"
// (the colour as eight hexadecimal digits, alpha first) gives the icon of
// IconCatalog at the requested size, 24 × 24 pixels when none is asked for.
// An unknown name or colour gives an empty image and a warning.
class IconImageProvider final : public QQuickImageProvider {
public:
    IconImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace valdrun
