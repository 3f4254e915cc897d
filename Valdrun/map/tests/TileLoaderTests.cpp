// The tile loader against a small HTTP server on the loopback interface: it
// names itself, asks for at most two tiles at a time, drops requests no map
// wants any more, and keeps tiles on disk for as long as the server allows.
#include "Valdrun/map/TileLoader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace valdrun::map;

namespace {

// Answers GET requests for tiles: held without an answer, or at once with a
// small PNG and the given expiry header.
class TileServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray path;
        QByteArray userAgent;
        QTcpSocket* socket;
    };

    explicit TileServer(QByteArray expiry = {}) : expiry_(std::move(expiry)) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                ++openConnections;
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    --openConnections;
                    socket->deleteLater();
                });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString urlTemplate() const {
        return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server_.serverPort());
    }

    std::vector<Request> requests;
    int connections = 0;
    int openConnections = 0;

signals:
    void requested();

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        while (buffer.contains("\r\n\r\n")) {
            const qsizetype end = buffer.indexOf("\r\n\r\n") + 4;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            buffer.remove(0, end);
            Request request{lines.front().split(' ').value(1), {}, socket};
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("user-agent:")) request.userAgent = line.mid(11).trimmed();
            requests.push_back(request);
            if (!expiry_.isEmpty()) answer(socket);
            emit requested();
        }
    }

    void answer(QTcpSocket* socket) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        tile.save(&buffer, "PNG");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n" + expiry_ +
                      "\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n\r\n" + png);
    }

    QTcpServer server_;
    QByteArray expiry_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

std::vector<TileKey> row(int z, int y, int count) {
    std::vector<TileKey> keys;
    for (int x = 0; x < count; ++x) keys.push_back({z, x, y});
    return keys;
}

}  // namespace

class TileLoaderTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("ValdrunTests");
        QCoreApplication::setApplicationName("TileLoaderTests");
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    }

    void asksForTwoTilesAtATimeAndDropsWhatNoMapWants() {
        TileServer server;  // holds every request
        TileLoader loader({server.urlTemplate(), 19, "test"});
        QSignalSpy loaded(&loader, &TileLoader::tileLoaded);
        const int map = 0;

        loader.setWanted(&map, row(5, 3, 6));
        QCOMPARE(loader.requestsInFlight(), 2);
        QTRY_COMPARE(server.requests.size(), 2u);
        QCOMPARE(server.connections, 2);
        for (const auto& request : server.requests) QCOMPARE(request.userAgent, "Valdrun/" VALDRUN_VERSION);
        QCOMPARE(server.requests[0].path, "/5/0/3.png");
        QCOMPARE(server.requests[1].path, "/5/1/3.png");

        // The map moved on: its old requests end, the new tiles are asked for.
        loader.setWanted(&map, row(6, 9, 2));
        QCOMPARE(loader.requestsInFlight(), 2);
        QTRY_COMPARE(server.requests.size(), 4u);
        QCOMPARE(server.requests[2].path, "/6/0/9.png");
        QCOMPARE(server.requests[3].path, "/6/1/9.png");
        QTRY_VERIFY(server.openConnections <= 2);

        loader.forget(&map);
        QCOMPARE(loader.requestsInFlight(), 0);
        QTRY_COMPARE(server.openConnections, 0);
        QCOMPARE(loaded.count(), 0);
    }

    void keepsTilesOnDiskWhileTheServerAllows() {
        const int map = 0;
        const TileKey key{3, 1, 2};
        TileServer fresh("Cache-Control: max-age=3600");
        for (int launch = 0; launch < 2; ++launch) {
            TileLoader loader({fresh.urlTemplate(), 19, "test"});
            QSignalSpy loaded(&loader, &TileLoader::tileLoaded);
            loader.setWanted(&map, {key});
            QVERIFY(loaded.wait(5000));
            QVERIFY(loader.image(key));
            QCOMPARE(loader.image(key)->pixelColor(10, 10), QColor(Qt::darkGreen));
        }
        // The second loader (a later launch) read the tile from the disk cache.
        QCOMPARE(fresh.requests.size(), 1u);

        TileServer expired("Expires: Thu, 01 Jan 2015 00:00:00 GMT");
        for (int launch = 0; launch < 2; ++launch) {
            TileLoader loader({expired.urlTemplate(), 19, "test"});
            QSignalSpy loaded(&loader, &TileLoader::tileLoaded);
            loader.setWanted(&map, {key});
            QVERIFY(loaded.wait(5000));
        }
        QCOMPARE(expired.requests.size(), 2u);
    }

    // Without a network every request fails; a map that moves on before a
    // failed request has reported its end drops that request without
    // aborting it: it has ended, and aborting it would report a second
    // error, which Qt warns of.
    void aFailedRequestThatNoMapWantsAnyMoreEndsWithoutASecondError() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QNetworkReply")));
        QTcpServer closed;  // a port that refuses connections, as an unreachable server does
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TileLoader loader({QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port), 19, "test"});
        const int map = 0;
        int failures = 0;
        int moves = 0;
        loader.setWanted(&map, row(4, 2, 2));
        const auto replies = loader.findChildren<QNetworkReply*>();
        QCOMPARE(replies.size(), 2);
        for (QNetworkReply* reply : replies) {
            connect(reply, &QNetworkReply::errorOccurred, this, [&](QNetworkReply::NetworkError error) {
                if (error == QNetworkReply::OperationCanceledError) return;  // dropped before it failed
                ++failures;
                // The map pans between the failure and its end.
                loader.setWanted(&map, row(4, 5 + moves++, 2));
            });
        }
        QTRY_VERIFY(failures > 0);
        // The requests of the new places fail too, and none is left.
        QTRY_COMPARE(loader.requestsInFlight(), 0);
    }

    void aMissingTileIsNotAskedForAgainAtOnce() {
        QTemporaryDir empty;
        TileLoader loader({QUrl::fromLocalFile(empty.path()).toString() + "/{z}/{x}/{y}.png", 19, "test"});
        const int map = 0;
        loader.setWanted(&map, {{1, 0, 0}});
        QTRY_COMPARE(loader.requestsInFlight(), 0);
        loader.setWanted(&map, {{1, 0, 0}});
        QCOMPARE(loader.requestsInFlight(), 0);
        QVERIFY(!loader.image({1, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TileLoaderTests)
#include "TileLoaderTests.moc"
