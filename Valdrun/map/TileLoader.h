#pragma once

#include "Valdrun/map/TileGrid.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <vector>

class QNetworkReply;
class QQmlEngine;
class QJSEngine;
class QSettings;

namespace valdrun::map {

// Where tiles come from: an XYZ URL template ("{z}", "{x}", "{y}"), the
// source's highest level and the attribution the map must show.
struct TileSource {
    QString urlTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    int maximumZoom = 19;
    QString attribution = QStringLiteral("© OpenStreetMap contributors");

    // The keys "tiles.urlTemplate", "tiles.maximumZoom" and "tiles.attribution",
    // each falling back to the OpenStreetMap standard tile server's value.
    static TileSource fromSettings(const QSettings& settings);
};

// Fetches and keeps the raster tiles of every map of one QML engine, within the
// public tile servers' usage rules: an identifying User-Agent, at most two
// requests at once (so at most two connections), an on-disk HTTP cache that
// honours the server's expiry, and only the tiles some map shows right now:
// a tile no map wants any more is dropped from the queue or its request
// aborted. A "file://" template reads a local tile folder the same way. Once
// the application's event loop has ended, it asks for no tile any more.
class TileLoader : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MapTiles)
    QML_SINGLETON
    Q_PROPERTY(QString attribution READ attribution CONSTANT)
    Q_PROPERTY(int maximumZoom READ maximumZoom CONSTANT)

public:
    explicit TileLoader(TileSource source, QObject* parent = nullptr);
    ~TileLoader() override;
    // The QML singleton: the source read from the application's settings.
    static TileLoader* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QString attribution() const { return source_.attribution; }
    int maximumZoom() const { return source_.maximumZoom; }

    // The tiles one map shows now, most important first; replaces what that map
    // wanted before.
    void setWanted(const void* map, std::vector<TileKey> keys);
    void forget(const void* map);

    // A loaded tile, or null.
    const QImage* image(const TileKey& key) const;
    int requestsInFlight() const { return int(inFlight_.size()); }

signals:
    void tileLoaded(valdrun::map::TileKey key);

private:
    // Aborts every request and starts no more, for good.
    void stop();
    // Lets a request go that no map wants any more.
    void drop(QNetworkReply* reply);
    void schedule();
    void start(const TileKey& key);
    void finished(QNetworkReply* reply, const TileKey& key);

    TileSource source_;
    QNetworkAccessManager network_{this};  // its replies are this object's descendants
    QCache<std::uint64_t, QImage> images_;
    std::map<const void*, std::vector<TileKey>> wanted_;
    std::map<std::uint64_t, QNetworkReply*> inFlight_;
    std::map<std::uint64_t, QDeadlineTimer> failed_;
    bool stopped_ = false;  // the application is quitting
};

}  // namespace valdrun::map
