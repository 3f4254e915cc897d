/*
 * Paints the made-up town as map tiles. write goes through each zoom level, finds the columns and
 * rows of 256-pixel tiles that cover the town's corners in Web Mercator pixels, and paints each
 * tile with a TilePainter. The TilePainter turns latitude and longitude into that tile's own
 * pixels. drawTown draws the same features in world coordinates on every tile, so a road that
 * crosses a tile edge carries on in the neighbouring tile. Side streets appear only from zoom 14.
 */
#include "Valdrun/panes/maps/tests/FixtureTiles.h"

#include "Valdrun/map/WebMercator.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <stdexcept>

namespace valdrun::testing {

namespace {

using map::GeoCoordinate;
using map::WebMercator::toPixel;

// The colours of a familiar street map.
const QColor land(0xf2, 0xef, 0xe9);
const QColor park(0xcd, 0xeb, 0xb0);
const QColor water(0xaa, 0xd3, 0xdf);
const QColor casing(0xd6, 0xcf, 0xc7);
const QColor street(0xff, 0xff, 0xff);
const QColor mainRoad(0xfc, 0xd6, 0xa4);
const QColor mainCasing(0xd9, 0xaa, 0x6e);

// One tile's painter: coordinates in, the tile's pixels out.
class TilePainter {
public:
    // Every tile starts filled with land, so any pixel that no feature covers shows the land
    // colour.
    TilePainter(QImage& image, int zoom, int x, int y) : painter_(&image), zoom_(zoom), x_(x), y_(y) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.fillRect(image.rect(), land);
    }

    QPointF at(double latitude, double longitude) const {
        const auto pixel = toPixel(GeoCoordinate{latitude, longitude}, zoom_);
        // Subtracts the tile's origin in world pixels. For example, world pixel x 35,300 in column
        // 137 lies at 35,300 − 137 × 256 = 228 within the tile.
        return {pixel.x - x_ * 256.0, pixel.y - y_ * 256.0};
    }
    // A width in metres at this level (at least one pixel).
    double pixels(double metres) const {
        // Every width is scaled at latitude 52.5, the town's latitude, at this zoom. The one-pixel
        // floor keeps thin lines visible at low zoom levels.
        return std::max(1.0, metres / map::WebMercator::metersPerPixel(52.5, zoom_));
    }

    void area(const QPolygonF& polygon, const QColor& colour) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(colour);
        painter_.drawPolygon(polygon);
    }
    void line(const QPainterPath& path, const QColor& colour, double width) {
        painter_.setBrush(Qt::NoBrush);
        painter_.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.drawPath(path);
    }
    int zoom() const { return zoom_; }

private:
    QPainter painter_;
    int zoom_, x_, y_;
};

void drawTown(TilePainter& tile, const FixtureTown& town) {
    // The river, winding west to east.
    QPainterPath river;
    // Samples the river every 0.001° of longitude, from 0.02° beyond the town on each side, so it
    // runs past every tile written.
    for (double longitude = town.west - 0.02; longitude <= town.east + 0.02; longitude += 0.001) {
        const QPointF point = tile.at(52.5105 + 0.003 * std::sin((longitude - 13.35) * 70), longitude);
        // The first sample starts the path; every later one extends it.
        if (river.isEmpty()) {
            river.moveTo(point);
        } else {
            river.lineTo(point);
        }
    }
    tile.line(river, water, tile.pixels(60));

    // A park.
    tile.area(QPolygonF{tile.at(52.5235, 13.3700), tile.at(52.5235, 13.3880), tile.at(52.5165, 13.3880),
                        tile.at(52.5165, 13.3700)},
              park);

    // Side streets every 0.0015° of latitude and 0.0025° of longitude.
    if (tile.zoom() >= 14) {
        QPainterPath streets;
        // The street grid spans fixed bounds, and each line overshoots the town's edges by 0.02°.
        for (double latitude = 52.48; latitude <= 52.55; latitude += 0.0015) {
            streets.moveTo(tile.at(latitude, town.west - 0.02));
            streets.lineTo(tile.at(latitude, town.east + 0.02));
        }
        for (double longitude = 13.33; longitude <= 13.46; longitude += 0.0025) {
            streets.moveTo(tile.at(town.north + 0.02, longitude));
            streets.lineTo(tile.at(town.south - 0.02, longitude));
        }
        // The casing is drawn first, 1.5 px wider, and the street over it, which leaves a 0.75 px
        // outline on each side.
        tile.line(streets, casing, tile.pixels(12) + 1.5);
        tile.line(streets, street, tile.pixels(12));
    }

    // Main roads: two straight across and an avenue at an angle.
    QPainterPath roads;
    roads.moveTo(tile.at(52.5195, town.west - 0.02));
    roads.lineTo(tile.at(52.5195, town.east + 0.02));
    roads.moveTo(tile.at(town.north + 0.02, 13.4025));
    roads.lineTo(tile.at(town.south - 0.02, 13.4025));
    roads.moveTo(tile.at(52.545, 13.355));
    roads.lineTo(tile.at(52.485, 13.435));
    // The same casing step, with 1 px of outline on each side.
    tile.line(roads, mainCasing, tile.pixels(22) + 2);
    tile.line(roads, mainRoad, tile.pixels(22));
}

}  // namespace

void FixtureTown::write(const QString& folder) const {
    for (int zoom = lowestZoom; zoom <= highestZoom; ++zoom) {
        const auto northWest = toPixel(GeoCoordinate{north, west}, zoom);
        const auto southEast = toPixel(GeoCoordinate{south, east}, zoom);
        // Dividing a world pixel by 256 and truncating gives the tile index. The north-west corner
        // gives the smallest x and y, because y grows southward.
        for (int x = int(northWest.x / 256); x <= int(southEast.x / 256); ++x) {
            const QString column = QStringLiteral("%1/%2/%3").arg(folder).arg(zoom).arg(x);
            // Creates the "<folder>/<zoom>/<x>" folder for this column of tiles.
            QDir().mkpath(column);
            for (int y = int(northWest.y / 256); y <= int(southEast.y / 256); ++y) {
                QImage image(256, 256, QImage::Format_RGB32);
                {
                    // The inner scope ends the painter before the image is saved.
                    TilePainter tile(image, zoom, x, y);
                    drawTown(tile, *this);
                }
                const QString file = QStringLiteral("%1/%2.png").arg(column).arg(y);
                // Throws at the first tile that fails to save, and the tiles already written stay
                // on disk.
                if (!image.save(file)) throw std::runtime_error("Could not write " + file.toStdString());
            }
        }
    }
}

}  // namespace valdrun::testing
