#include "Valdrun/map/TileLoader.h"

#include "Valdrun/map/TileUrlTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace valdrun::map {

namespace {

// The tile servers' usage policies allow two connections per client.
constexpr int maximumRequests = 2;
// About 200 decoded 256-pixel tiles: a large window's view and its parents.
constexpr int imageCacheKilobytes = 200 * 256;
constexpr qint64 diskCacheBytes = 200LL * 1024 * 1024;
// A tile that failed is not asked for again before this.
constexpr int retryAfterMilliseconds = 30'000;
constexpr int transferTimeoutMilliseconds = 30'000;

}  // namespace

TileSource TileSource::fromSettings(const QSettings& settings) {
    TileSource source;
    source.urlTemplate = settings.value("tiles.urlTemplate", source.urlTemplate).toString();
    bool ok = false;
    const int zoom = settings.value("tiles.maximumZoom", source.maximumZoom).toInt(&ok);
    if (ok) source.maximumZoom = std::clamp(zoom, 0, 24);
    source.attribution = settings.value("tiles.attribution", source.attribution).toString();
    return source;
}

TileLoader::TileLoader(TileSource source, QObject* parent) : QObject(parent), source_(std::move(source)) {
    images_.setMaxCost(imageCacheKilobytes);
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cacheFolder.isEmpty()) {
        auto* cache = new QNetworkDiskCache(&network_);
        cache->setCacheDirectory(QDir(cacheFolder).filePath("tiles"));
        cache->setMaximumCacheSize(diskCacheBytes);
        network_.setCache(cache);
    }
    // A request still waiting for its host's name would hold the end of the
    // process up (see main.cpp): none is left once the event loop ends.
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &TileLoader::stop);
    }
}

TileLoader::~TileLoader() { stop(); }

void TileLoader::stop() {
    stopped_ = true;
    wanted_.clear();
    const auto replies = std::exchange(inFlight_, {});
    for (const auto& [packed, reply] : replies) drop(reply);
}

void TileLoader::drop(QNetworkReply* reply) {
    reply->disconnect(this);
    // A request that has failed (no network, say) has ended; aborting it
    // would report a second error, which Qt warns of. Its failure may be on
    // its way from Qt's network thread still: what has come is delivered
    // first.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    if (reply->error() == QNetworkReply::NoError) reply->abort();
    reply->deleteLater();
}

TileLoader* TileLoader::create(QQmlEngine*, QJSEngine*) { return new TileLoader(TileSource::fromSettings(QSettings())); }

void TileLoader::setWanted(const void* map, std::vector<TileKey> keys) {
    wanted_[map] = std::move(keys);
    schedule();
}

void TileLoader::forget(const void* map) {
    wanted_.erase(map);
    schedule();
}

const QImage* TileLoader::image(const TileKey& key) const { return images_.object(key.packed()); }

void TileLoader::schedule() {
    if (stopped_) return;
    // Every map's most important tile first, then every map's second, and so on.
    std::vector<TileKey> order;
    std::set<std::uint64_t> wanted;
    for (std::size_t rank = 0;; ++rank) {
        bool any = false;
        for (const auto& [map, keys] : wanted_) {
            if (rank >= keys.size()) continue;
            any = true;
            if (wanted.insert(keys[rank].packed()).second) order.push_back(keys[rank]);
        }
        if (!any) break;
    }

    std::vector<QNetworkReply*> unwanted;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        unwanted.push_back(it->second);
        it = inFlight_.erase(it);
    }
    for (QNetworkReply* reply : unwanted) drop(reply);

    for (const TileKey& key : order) {
        if (int(inFlight_.size()) >= maximumRequests) break;
        const std::uint64_t packed = key.packed();
        if (inFlight_.contains(packed) || images_.contains(packed)) continue;
        if (const auto failed = failed_.find(packed); failed != failed_.end()) {
            if (!failed->second.hasExpired()) continue;
            failed_.erase(failed);
        }
        start(key);
    }
}

void TileLoader::start(const TileKey& key) {
    QNetworkRequest request(QUrl(QString::fromStdString(tileUrl(source_.urlTemplate.toStdString(), key))));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Valdrun/" VALDRUN_VERSION));
    request.setTransferTimeout(transferTimeoutMilliseconds);
    QNetworkReply* reply = network_.get(request);
    inFlight_[key.packed()] = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void TileLoader::finished(QNetworkReply* reply, const TileKey& key) {
    reply->deleteLater();
    inFlight_.erase(key.packed());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QImage image;
    if (reply->error() == QNetworkReply::NoError && (!status.isValid() || status.toInt() == 200))
        image = QImage::fromData(reply->readAll());
    if (image.isNull()) {
        failed_[key.packed()] = QDeadlineTimer(retryAfterMilliseconds);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int kilobytes = int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        images_.insert(key.packed(), new QImage(std::move(image)), kilobytes);
        emit tileLoaded(key);
    }
    schedule();
}

}  // namespace valdrun::map
