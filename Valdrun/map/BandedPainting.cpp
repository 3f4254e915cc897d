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
    // Waking a pool thread costs the waker tens of microseconds on some
    // machines, and a thread may take longer still to run: the calling
    // thread wakes one helper and gets to its own bands at once, and each
    // helper wakes up to two more before it paints.
    struct Bands {
        std::atomic<int> next = 0;
        std::atomic<int> toWake = 0;
        QSemaphore painted;
    };
    const auto bands = std::make_shared<Bands>();
    bands->toWake = threads - 1;
    // A helper that wakes after the last band was taken neither paints nor
    // wakes another, so it never reaches `paintBand`, which is gone by then.
    struct Helper {
        std::shared_ptr<Bands> bands;
        int count;
        const std::function<void(int)>* paintBand;

        void wakeMore(int most) const {
            for (int i = 0; i < most && bands->next.load() < count && bands->toWake.fetch_sub(1) > 0; ++i)
                QThreadPool::globalInstance()->start(*this);
        }
        void operator()() const {
            wakeMore(2);
            paint();
        }
        void paint() const {
            for (int index; (index = bands->next++) < count;) {
                (*paintBand)(index);
                bands->painted.release();
            }
        }
    };
    const std::function<void(int)> paintOne = paintBand;
    const Helper caller{bands, count, &paintOne};
    caller.wakeMore(1);
    caller.paint();
    bands->painted.acquire(count);
    painter.restore();
}

}  // namespace valdrun::map
