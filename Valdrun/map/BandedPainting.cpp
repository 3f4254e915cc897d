#include "Valdrun/map/BandedPainting.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace valdrun::map {

namespace {

// Thin bands, more of them than threads: a thread slow to wake up takes
// fewer of them.
constexpr int bandRows = 32;

}  // namespace

void paintInBands(QPainter& painter, const QRect& area, bool parallel,
                  const std::function<void(QPainter&, const QRectF&)>& paint) {
    painter.save();
    painter.resetTransform();
    // What the painter does to `area` on its way to the device: moved, and
    // scaled by the device pixel ratio.
    const QTransform toDevice = painter.deviceTransform();
    auto* image = painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    const QRect rows = image ? toDevice.mapRect(area) & image->rect() : QRect();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = parallel ? rows.height() / bandRows : 0;
    const int threads = std::min(pool->maxThreadCount(), count);
    // The bands paint the image's memory beside the painter: only where the
    // image is not shared, whose memory is the one the painter paints.
    if (!image || !image->isDetached() || toDevice.type() > QTransform::TxScale || threads < 2) {
        painter.setClipRect(area, Qt::ReplaceClip);
        paint(painter, area);
        painter.restore();
        return;
    }

    // Read here, not on the bands' threads.
    uchar* const bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QTransform fromDevice = toDevice.inverted();
    const qreal opacity = painter.opacity();
    const QPainter::CompositionMode mode = painter.compositionMode();
    const QPainter::RenderHints hints = painter.renderHints();
    const auto paintBand = [&](int index) {
        const int top = rows.top() + rows.height() * index / count;
        const int bottom = rows.top() + rows.height() * (index + 1) / count;
        const QRect band(rows.left(), top, rows.width(), bottom - top);
        QImage bandImage(bits + top * bytesPerLine, image->width(), band.height(), bytesPerLine, image->format());
        QPainter bandPainter(&bandImage);
        bandPainter.setClipRect(band.translated(0, -top));
        bandPainter.setTransform(toDevice * QTransform::fromTranslate(0, -top));
        bandPainter.setOpacity(opacity);
        bandPainter.setCompositionMode(mode);
        bandPainter.setRenderHints(hints);
        paint(bandPainter, fromDevice.mapRect(QRectF(band)));
    };
    // Each thread paints bands until none is left; one that starts after
    // that (the pool being busy) finds none, so nothing waits for it.
    struct Bands {
        std::atomic<int> next = 0;
        QSemaphore painted;
    };
    const auto bands = std::make_shared<Bands>();
    const auto work = [bands, count, &paintBand] {
        for (int index; (index = bands->next++) < count;) {
            paintBand(index);
            bands->painted.release();
        }
    };
    for (int i = 1; i < threads; ++i) pool->start(work);
    work();
    bands->painted.acquire(count);
    painter.restore();
}

}  // namespace valdrun::map
