// The Avahi browsing layer against a real avahi-daemon. Runs only inside the
// private loopback-only network namespace that run-with-private-avahi.sh makes;
// the test starts and stops the daemon and the publishers itself, by pid.

#include "Valdrun/platform/AvahiBonjourBrowsing.h"
#include "Valdrun/tests/doubles/PrivateAvahi.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using valdrun::AvahiBonjourBrowsing;
using valdrun::BonjourBrowser;
using valdrun::BonjourBrowserState;
using valdrun::BonjourError;
using valdrun::BonjourService;
using valdrun::testing::PrivateAvahi;
using valdrun::testing::ReadyProcess;
using Phase = BonjourBrowserState::Phase;

namespace {

// Everything one browser reported.
struct Reports {
    QList<BonjourBrowserState> states;
    QList<BonjourService> results;
    int resultReports = 0;

    void attach(BonjourBrowser& browser) {
        browser.onStateChanged = [this](const BonjourBrowserState& state) { states.append(state); };
        browser.onResultsChanged = [this](const QList<BonjourService>& set) {
            results = set;
            ++resultReports;
        };
    }
    bool saw(Phase phase) const {
        return std::any_of(states.begin(), states.end(), [&](const auto& s) { return s.phase == phase; });
    }
    Phase lastPhase() const { return states.isEmpty() ? Phase::setup : states.last().phase; }
};

}  // namespace

class AvahiBonjourBrowsingTests : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    PrivateAvahi avahi_;

    std::unique_ptr<ReadyProcess> startDaemon() const { return avahi_.startDaemon(); }
    static std::unique_ptr<ReadyProcess> publish(const QString& name, const QString& type, int port) {
        return PrivateAvahi::publish(name, type, port);
    }

private slots:
    void initTestCase() {
        if (!PrivateAvahi::onPrivateNetwork())
            QSKIP("run through run-with-private-avahi.sh: this test browses only a private loopback network");
        // The wrapper's namespace has loopback only; refuse to browse anything else.
        QCOMPARE(PrivateAvahi::interfaceNames(), QStringList{"lo"});
        QVERIFY(dir_.isValid());
        QVERIFY(avahi_.configure(dir_.path()));
    }

    void publishedServicesAppearWithTheirNamesAndVanishWhenThePublisherStops() {
        auto daemon = startDaemon();
        QVERIFY(daemon->ready());
        // One service is there before browsing starts, one comes later; the
        // name with a dot and accents must come back unescaped.
        auto printer = publish("Test Printer", "_ipp._tcp", 631);
        QVERIFY(printer->ready());

        AvahiBonjourBrowsing browsing;
        auto ipp = browsing.makeBrowser("_ipp._tcp");
        auto http = browsing.makeBrowser("_http._tcp");
        auto otherHttp = browsing.makeBrowser("_http._tcp");  // stays open when `http` is cancelled
        Reports ippReports, httpReports, otherHttpReports;
        ippReports.attach(*ipp);
        httpReports.attach(*http);
        otherHttpReports.attach(*otherHttp);
        ipp->start();
        http->start();
        otherHttp->start();

        const BonjourService printerService{"Test Printer", "_ipp._tcp", "local.", "lo"};
        QTRY_COMPARE(ippReports.results, QList<BonjourService>{printerService});
        QCOMPARE(ippReports.states.first().phase, Phase::setup);
        QVERIFY(ippReports.saw(Phase::ready));

        auto web = publish("Café Büro.2", "_http._tcp", 8080);
        QVERIFY(web->ready());
        const BonjourService webService{"Café Büro.2", "_http._tcp", "local.", "lo"};
        QTRY_COMPARE(httpReports.results, QList<BonjourService>{webService});
        QTRY_COMPARE(otherHttpReports.results, QList<BonjourService>{webService});
        QCOMPARE(ippReports.results, QList<BonjourService>{printerService});

        printer->stop();
        QTRY_VERIFY(ippReports.results.isEmpty());
        QCOMPARE(httpReports.results, QList<BonjourService>{webService});

        // A cancelled browser says so and reports nothing more.
        http->cancel();
        QTRY_COMPARE(httpReports.lastPhase(), Phase::cancelled);
        const int reportsBefore = httpReports.resultReports;
        web->stop();
        // The daemon tells every browser of the type at once: the open one
        // hears of the removal when the cancelled one would have.
        QTRY_VERIFY(otherHttpReports.results.isEmpty());
        QCOMPARE(httpReports.resultReports, reportsBefore);
        QVERIFY(!ippReports.saw(Phase::failed) && !ippReports.saw(Phase::waiting));
    }

    // The state a browser reports while no Avahi daemon can be reached.
    static void expectWaitingForTheDaemon(const Reports& reports) {
        const BonjourBrowserState waiting{
            Phase::waiting, BonjourError{BonjourError::Kind::daemonNotRunning, -26 /* no daemon */, "Daemon not running"}};
        QTRY_COMPARE(reports.lastPhase(), Phase::waiting);
        QCOMPARE(reports.states.last(), waiting);
    }

    void browsersWaitWhileTheDaemonIsDownAndResumeWhenItIsBack() {
        AvahiBonjourBrowsing browsing;
        auto ipp = browsing.makeBrowser("_ipp._tcp");
        Reports reports;
        reports.attach(*ipp);
        ipp->start();

        expectWaitingForTheDaemon(reports);
        if (QTest::currentTestFailed()) return;

        auto daemon = startDaemon();
        QVERIFY(daemon->ready());
        auto printer = publish("Test Printer", "_ipp._tcp", 631);
        QVERIFY(printer->ready());
        QTRY_COMPARE(reports.results.size(), 1);
        QCOMPARE(reports.lastPhase(), Phase::ready);

        // The daemon going away takes its results with it.
        printer.reset();
        daemon->stop();
        QTRY_COMPARE(reports.lastPhase(), Phase::waiting);
        QTRY_VERIFY(reports.results.isEmpty());
        QVERIFY(!reports.saw(Phase::failed));

        daemon = startDaemon();
        QVERIFY(daemon->ready());
        printer = publish("Second Printer", "_ipp._tcp", 632);
        QVERIFY(printer->ready());
        QTRY_COMPARE(reports.results, (QList<BonjourService>{{"Second Printer", "_ipp._tcp", "local.", "lo"}}));
        QCOMPARE(reports.lastPhase(), Phase::ready);
    }

    void browsersWaitWhileTheSystemBusIsMissingAndResumeWhenItIsBack() {
        // Hiding the bus's socket (on the wrapper's private /run) makes the
        // bus absent to newcomers while the bus itself runs on.
        const QString socket = "/run/dbus/system_bus_socket";
        const QString hidden = socket + ".hidden";
        QVERIFY(QFile::rename(socket, hidden));
        const auto restore = qScopeGuard([&] { QFile::rename(hidden, socket); });

        AvahiBonjourBrowsing browsing;
        auto ipp = browsing.makeBrowser("_ipp._tcp");
        Reports reports;
        reports.attach(*ipp);
        ipp->start();
        expectWaitingForTheDaemon(reports);
        if (QTest::currentTestFailed()) return;

        QVERIFY(QFile::rename(hidden, socket));
        auto daemon = startDaemon();
        QVERIFY(daemon->ready());
        auto printer = publish("Test Printer", "_ipp._tcp", 631);
        QVERIFY(printer->ready());
        QTRY_COMPARE_WITH_TIMEOUT(reports.results.size(), 1, 10000);
        QCOMPARE(reports.lastPhase(), Phase::ready);
        QVERIFY(!reports.saw(Phase::failed));
    }
};

QTEST_GUILESS_MAIN(AvahiBonjourBrowsingTests)
#include "AvahiBonjourBrowsingTests.moc"
