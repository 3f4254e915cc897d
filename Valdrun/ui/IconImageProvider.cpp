/*
 * Serves ids of the form colour/name. The text before the first slash must be exactly eight
 * hexadecimal digits, read as one ARGB value, and the rest is the symbol name looked up in
 * IconCatalog. The file's SVG gets every currentColor replaced by the colour's RGB and is rendered
 * into a transparent image of the requested side. The colour's alpha becomes the painter's
 * opacity.
 */
#include "Valdrun/ui/IconImageProvider.h"

#include "Valdrun/ui/IconCatalog.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

namespace valdrun {

namespace {

constexpr int defaultSide = 24;

}  // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // A zero or negative requested width or height falls back to 24 on that axis alone, so 48×0
    // gives 48×24.
    const QSize side(requestedSize.width() > 0 ? requestedSize.width() : defaultSide,
                     requestedSize.height() > 0 ? requestedSize.height() : defaultSide);
    if (size) *size = side;

    const qsizetype slash = id.indexOf(u'/');
    bool colourRead = false;
    // "ff0a84ff/location.fill" has its slash at 8 and reads as 0xff0a84ff. With no slash, indexOf
    // gives -1, so the name becomes the whole id and colourRead stays false.
    const QRgb argb = slash == 8 ? id.left(slash).toUInt(&colourRead, 16) : 0;
    const auto path = IconCatalog::resourcePath(QStringView(id).mid(slash + 1));
    QFile file(path.value_or(QString()));
    // A bad colour, an unknown name or an unreadable resource all end in the same warning and a
    // null image.
    if (!colourRead || !path || !file.open(QIODevice::ReadOnly)) {
        qWarning() << "No icon for" << id;
        return {};
    }

    // Tabler draws with currentColor; the alpha goes to the painter, since SVG
    // colours have none.
    const QColor colour = QColor::fromRgba(argb);
    QByteArray svg = file.readAll();
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);

    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter);
    return image;
}

}  // namespace valdrun
