// The guarded device: choosing it, marking its position, the status line for
// each new report, one movement alert per marking, and clearing.

#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"

#include "core/MeshMath.h"
#include "core/StoredModelSettings.h"

#include <QSignalSpy>
#include <QtTest>

using valdrun::Notification;
using valdrun::NotificationUrgency;
using valdrun::ValdrunModel;
using valdrun::core::GuardProfile;
using valdrun::core::MeshPosition;
using valdrun::testing::ModelRig;
namespace lines = valdrun::testing::lines;
using namespace std::chrono_literals;

namespace {

// The guarded node's number and a second node's; armed() makes both known, so reports of the
// second can be shown to change nothing.
constexpr std::uint32_t bike = 0xABCD0001;
constexpr std::uint32_t other = 0xABCD0002;
// The mark's time: report() places each report this many seconds plus its own offset, so an offset
// of 0 is the mark itself and a negative one lies before it.
const jsonwire::Instant markedAt{1'700'000'000s};
// Metres per degree of latitude on the sphere the distances are measured on.
constexpr double metresPerDegree = 111'194.9266;

// A report of `node` `metresNorth` of the marked place, `secondsLater` after the mark.
MeshPosition report(double metresNorth, int secondsLater, std::uint32_t node = bike) {
    // Only the latitude moves, so the distance to the mark is the northward offset: 120 m adds 120
    // / 111194.9266 ≈ 0.00108 degrees to 52.0. The altitude is left empty and each report gets a
    // fresh id, so two reports at the same place still differ.
    return MeshPosition(jsonwire::Uuid::random(), node, 52.0 + metresNorth / metresPerDegree, 13.0, std::nullopt,
                        markedAt + std::chrono::seconds(secondsLater));
}

QString heard(const MeshPosition& position) {
    // Wraps one position in a node line for ModelRig::feed, naming the node "Bike" or "Other" by
    // its number.
    return lines::node(lines::meshNode(position.nodeNumber(), position.nodeNumber() == bike ? "Bike" : "Other",
                                       position));
}

// A model connected to the stand-in bridge, guarding the bike with its
// position marked at `markedAt`.
ValdrunModel& armed(ModelRig& rig) {
    // Connects first, then feeds both nodes at 0 m and 0 s, so the bike's position is the
    // mark-to-be; setGuarded must come before markGuardedPosition, which reads the guarded node's
    // position.
    auto& model = rig.startConnected();
    rig.feed({heard(report(0, 0)), heard(report(0, 0, other))});
    model.setGuarded(bike);
    model.markGuardedPosition();
    return model;
}

}  // namespace

class ModelGuardTests : public QObject {
    Q_OBJECT

private slots:
    void markingNeedsTheGuardedNodesPosition() {
        ModelRig rig;
        auto& model = rig.startConnected();
        model.markGuardedPosition();  // nothing guarded
        QCOMPARE(model.errorMessage(), std::optional<QString>("The guarded device does not have a position yet."));
        QCOMPARE(model.parkingStatus(), QStringLiteral("No position marked"));

        // A node line without a position: the node becomes known and guardable, but has nothing to
        // mark.
        rig.feed({lines::node(lines::meshNode(bike, "Bike"))});
        model.setGuarded(bike);
        // Clears the first failure's message, so the check below sees one set by this second
        // marking.
        model.setErrorMessage(std::nullopt);
        model.markGuardedPosition();  // guarded, but without a position
        QVERIFY(model.errorMessage());
        QVERIFY(!model.parkedPosition());

        const auto first = report(0, 0);
        rig.feed({heard(first)});
        // Spying from here counts only the successful marking, which emits once.
        QSignalSpy marked(&model, &ValdrunModel::parkedPositionChanged);
        model.markGuardedPosition();
        QCOMPARE(marked.count(), 1);
        QCOMPARE(model.parkedPosition(), std::optional<MeshPosition>(first));
        QCOMPARE(model.parkingStatus(), QStringLiteral("Armed · waiting for movement"));
        // One authorization request in all: the successful marking asked once, and the failed ones
        // above asked nothing.
        QCOMPARE(rig.notifier.authorizationRequests, 1);
        // The mark is stored at once under "parkedPosition" and decodes back to the same position,
        // id included.
        const auto stored = rig.settings.value("parkedPosition").toByteArray();
        QCOMPARE(valdrun::core::StoredModelSettings::decodeParkedPosition(stored.toStdString()),
                 std::optional<MeshPosition>(first));

        // A failed marking later keeps the mark.
        rig.feed({lines::node(lines::meshNode(bike, "Bike"))});
        // The node line just fed carries no position, so this marking fails like the earlier
        // position-less one.
        model.markGuardedPosition();
        QCOMPARE(model.parkedPosition(), std::optional<MeshPosition>(first));
        QCOMPARE(model.parkingStatus(), QStringLiteral("Armed · waiting for movement"));
    }

    // Reports after the mark (metres north, seconds after it), the status line
    // after each, and the alerts posted.
    void statusLineAndAlertPerReport_data() {
        // Each QPointF is one report, x metres north of the mark and y seconds after it; statuses
        // holds the status line read after each report.
        QTest::addColumn<QList<QPointF>>("reports");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("alerts");

        // At exactly the radius (the radius set to the distance measured) is inside.
        QTest::newRow("inside at the radius") << QList<QPointF>{{75, 60}} << QStringList{"Armed · 75 m from parked position"} << 0;
        // Distances show in whole metres without rounding up: 75.9 m, beyond the 75 m radius,
        // reads as "75 m" while already counting as outside.
        QTest::newRow("just outside") << QList<QPointF>{{75.9, 60}}
                                      << QStringList{"Confirming movement · 1 of 2 readings · 75 m"} << 0;
        // The second outside report confirms the movement and posts the single alert.
        QTest::newRow("outside twice") << QList<QPointF>{{120, 60}, {130, 120}}
                                       << QStringList{"Confirming movement · 1 of 2 readings · 120 m",
                                                      "Movement detected · 130 m from parked position"}
                                       << 1;
        // Further outside reports keep the status at detected but post nothing more: one alert per
        // marking.
        QTest::newRow("outside three times") << QList<QPointF>{{120, 60}, {130, 120}, {400, 180}}
                                             << QStringList{"Confirming movement · 1 of 2 readings · 120 m",
                                                            "Movement detected · 130 m from parked position",
                                                            "Movement detected · 400 m from parked position"}
                                             << 1;
        // An inside report between two outside ones resets the count, so the third report starts
        // again at 1 of 2.
        QTest::newRow("outside, inside, outside")
            << QList<QPointF>{{120, 60}, {10, 120}, {130, 180}}
            << QStringList{"Confirming movement · 1 of 2 readings · 120 m", "Armed · 10 m from parked position",
                           "Confirming movement · 1 of 2 readings · 130 m"}
            << 0;
        // Coming back inside after the alert re-arms the status line, and two more outside reports
        // show detection again, yet the alert count stays at one.
        QTest::newRow("back and away again after the alert")
            << QList<QPointF>{{120, 60}, {130, 120}, {5, 180}, {140, 240}, {150, 300}}
            << QStringList{"Confirming movement · 1 of 2 readings · 120 m", "Movement detected · 130 m from parked position",
                           "Armed · 5 m from parked position", "Confirming movement · 1 of 2 readings · 140 m",
                           "Movement detected · 150 m from parked position"}
            << 1;
        // Reports stamped at or before the mark's time are not measured, even 500 m away: the
        // status stays waiting.
        QTest::newRow("not after the mark") << QList<QPointF>{{500, 0}, {500, -60}}
                                            << QStringList{"Armed · waiting for movement",
                                                           "Armed · waiting for movement"}
                                            << 0;
        // A later report at the very same coordinates does not confirm: the count stays at 1 of 2
        // and nothing is posted.
        QTest::newRow("the same coordinates again") << QList<QPointF>{{120, 60}, {120, 120}}
                                                    << QStringList{"Confirming movement · 1 of 2 readings · 120 m",
                                                                   "Confirming movement · 1 of 2 readings · 120 m"}
                                                    << 0;
    }

    void statusLineAndAlertPerReport() {
        QFETCH(QList<QPointF>, reports);
        QFETCH(QStringList, statuses);
        QFETCH(int, alerts);

        ModelRig rig;
        auto& model = armed(rig);
        // Only this row sets the radius to the exact spherical distance of its one report, which
        // then lies on the boundary and must read as inside.
        if (QTest::currentDataTag() == QByteArray("inside at the radius")) {
            model.setParkingRadius(valdrun::core::MeshMath::distanceMeters(*model.parkedPosition(), report(75, 60)));
        }
        QStringList seen;
        // Each report is fed and applied before the status is read, so seen pairs one-for-one with
        // statuses.
        for (const auto& r : reports) {
            rig.feed({heard(report(r.x(), static_cast<int>(r.y())))});
            seen << model.parkingStatus();
        }
        QCOMPARE(seen, statuses);
        // Counts every notification posted since armed(), which itself posts none.
        QCOMPARE(rig.notifier.posted.size(), alerts);
    }

    // Positions that cannot lie on Earth are not the guard's: the status line
    // stays, the count goes on, and such a position cannot be marked. The
    // history keeps them.
    void positionsOffTheEarthAreNotUsed_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        // A 1e308 latitude makes the distance overflow; the other rows lie just past ±90 or ±180
        // degrees, or far beyond them.
        QTest::newRow("latitude overflowing the distance") << 1e308 << 13.0;
        QTest::newRow("latitude beyond the pole") << 90.5 << 13.0;
        QTest::newRow("longitude beyond the date line") << 52.0 << 180.5;
        QTest::newRow("longitude far beyond") << 52.0 << -1e308;
    }

    void positionsOffTheEarthAreNotUsed() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        // A report of the guarded node at this row's coordinates, `secondsLater` after the mark.
        const auto offEarth = [&](int secondsLater) {
            return MeshPosition(jsonwire::Uuid::random(), bike, latitude, longitude, std::nullopt,
                                markedAt + std::chrono::seconds(secondsLater));
        };
        ModelRig rig;
        auto& model = armed(rig);
        // Timed between the two outside reports: if it counted as inside or outside, the
        // confirmation below would differ.
        const auto stray = offEarth(90);
        rig.feed({heard(report(120, 60)), heard(stray)});
        // The history still stores the unusable position, as its latest entry.
        QCOMPARE(model.history().back(), stray);
        QCOMPARE(model.parkingStatus(), QStringLiteral("Confirming movement · 1 of 2 readings · 120 m"));
        rig.feed({heard(report(130, 120))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("Movement detected · 130 m from parked position"));
        QCOMPARE(rig.notifier.posted.size(), 1);

        // The bike's latest position is now off the Earth, so marking finds none to use and keeps
        // the old mark and status.
        rig.feed({heard(offEarth(180))});
        const auto mark = model.parkedPosition();
        model.markGuardedPosition();
        QCOMPARE(model.errorMessage(), std::optional<QString>("The guarded device does not have a position yet."));
        QCOMPARE(model.parkedPosition(), mark);
        QCOMPARE(model.parkingStatus(), QStringLiteral("Movement detected · 130 m from parked position"));

        // Nor does such a mark, stored by an earlier version, arm the guard.
        rig.stop();
        // The encoder accepts the off-Earth position, so the rejection below happens on loading,
        // not on storing.
        const auto stored = valdrun::core::StoredModelSettings::encodeParkedPosition(offEarth(0));
        QVERIFY(stored);
        rig.settings.setValue("parkedPosition", QByteArray::fromStdString(*stored));
        // start() rather than startConnected(): the check needs no bridge connection.
        auto& restarted = rig.start();
        QVERIFY(!restarted.parkedPosition());
        QCOMPARE(restarted.parkingStatus(), QStringLiteral("No position marked"));
    }

    void theAlert() {
        ModelRig rig;
        auto& model = armed(rig);
        // The profile chooses the alert's title: bicycle here, general further down.
        model.setGuardProfile(GuardProfile::bicycle);
        // Moves the manual clock a quarter second before the reports; the identifier compared
        // below ends in .25.
        rig.clock.advance(250ms);
        // 200 m and then 250.5 m north, both beyond the 75 m radius, so the second posts the
        // alert, whose body gives 250.5 m as "about 250 m".
        rig.feed({heard(report(200, 60)), heard(report(250.5, 120))});
        QCOMPARE(rig.notifier.posted.size(), 1);
        const Notification& alert = rig.notifier.posted.first();
        QCOMPARE(alert.title, QStringLiteral("Bicycle moved"));
        QCOMPARE(alert.body,
                 QStringLiteral("Two positions place the device outside the marked area. Latest distance: about 250 m."));
        QCOMPARE(alert.identifier, QStringLiteral("guarded-device-moved-1700000000.25"));
        // Movement alerts are posted as critical, with an alarm sound.
        QCOMPARE(alert.urgency, NotificationUrgency::critical);
        QCOMPARE(alert.soundName, QStringLiteral("alarm-clock-elapsed"));

        // The profile at the moment of the alert names it; a new mark arms
        // one more alert.
        model.setGuardProfile(GuardProfile::general);
        // The new mark is the bike's latest position, the 250.5 m report, so 600 m and 700 m lie
        // about 350 m and 450 m from it and post a second alert.
        model.markGuardedPosition();
        rig.feed({heard(report(600, 180)), heard(report(700, 240))});
        QCOMPARE(rig.notifier.posted.size(), 2);
        QCOMPARE(rig.notifier.posted.last().title, QStringLiteral("Guarded device moved"));
    }

    void reportsOfOtherNodesOrWithoutAMarkChangeNothing() {
        ModelRig rig;
        auto& model = armed(rig);
        // Another node's reports, although far outside, are not measured against the mark.
        rig.feed({heard(report(900, 60, other)), heard(report(950, 120, other))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("Armed · waiting for movement"));

        // Clearing removes the mark and its stored setting; later bike reports then neither count
        // nor alert.
        model.clearParking();
        rig.feed({heard(report(900, 180)), heard(report(950, 240))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("No position marked"));
        QVERIFY(rig.notifier.posted.isEmpty());
        QVERIFY(!rig.settings.contains("parkedPosition"));
    }

    // The radius in force when a report comes is the one it is measured by.
    void aNewRadiusCountsFromTheNextReport() {
        ModelRig rig;
        auto& model = armed(rig);
        // 100 m is beyond the 75 m radius: the first reading outside.
        rig.feed({heard(report(100, 60))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("Confirming movement · 1 of 2 readings · 100 m"));
        // A new radius does not re-measure the report already taken, so the status line keeps its
        // 100 m reading.
        model.setParkingRadius(150);
        QCOMPARE(model.parkingStatus(), QStringLiteral("Confirming movement · 1 of 2 readings · 100 m"));
        // Measured against 150 m, the 120 m report is inside, which resets the count.
        rig.feed({heard(report(120, 120))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("Armed · 120 m from parked position"));
    }

    // Guarding another node keeps the mark, the count and the alert: its
    // reports are measured against the old mark.
    void guardingAnotherNodeKeepsTheMark() {
        ModelRig rig;
        auto& model = armed(rig);
        // The bike's first outside reading, 1 of 2.
        rig.feed({heard(report(120, 60))});
        const auto mark = model.parkedPosition();
        QSignalSpy guardedChanged(&model, &ValdrunModel::guardedNodeChanged);
        // Guarding another node also selects it, and guardedNodeChanged is emitted once.
        model.setGuarded(other);
        QCOMPARE(guardedChanged.count(), 1);
        QVERIFY(model.selectedNodeID() == other);
        QCOMPARE(model.parkedPosition(), mark);
        // The other node's 130 m report is the second outside reading, so the count carried over
        // from the bike completes and the alert is posted.
        rig.feed({heard(report(130, 120, other))});
        QCOMPARE(model.parkingStatus(), QStringLiteral("Movement detected · 130 m from parked position"));
        QCOMPARE(rig.notifier.posted.size(), 1);
    }

    void clearingTheGuardedDevice() {
        ModelRig rig;
        auto& model = armed(rig);
        // Node 3 joins the list after the guarded bike, which the list keeps first.
        rig.feed({lines::node(lines::meshNode(3, "Alpha"))});
        QCOMPARE(model.nodes().front().number(), bike);
        // A selection that differs from the guarded node, to show that clearing leaves it alone.
        model.setSelectedNodeID(3);
        QSignalSpy guardedChanged(&model, &ValdrunModel::guardedNodeChanged);
        QSignalSpy nodesChanged(&model, &ValdrunModel::nodesChanged);
        // Clearing drops the guarded node, the mark and both stored keys; the node list, no longer
        // led by a guarded node, falls into name order with one nodesChanged.
        model.clearGuardedDevice();
        QCOMPARE(guardedChanged.count(), 1);
        QCOMPARE(nodesChanged.count(), 1);
        QVERIFY(!model.guardedNodeID());
        QVERIFY(!model.parkedPosition());
        QCOMPARE(model.parkingStatus(), QStringLiteral("No position marked"));
        QVERIFY(!rig.settings.contains("guardedNode"));
        QVERIFY(!rig.settings.contains("parkedPosition"));
        std::vector<std::string> names;
        for (const auto& node : model.nodes()) names.push_back(node.longName());
        QCOMPARE(names, (std::vector<std::string>{"Alpha", "Bike", "Other"}));
        QVERIFY(model.selectedNodeID() == 3u);  // the selection and the profile stay
    }

    // After a restart the stored mark arms a fresh guard, which may alert again.
    void aRestartArmsTheGuardAgain() {
        ModelRig rig;
        {
            // Scoped so that the reference to the first model is not used after stop() destroys
            // it.
            auto& model = armed(rig);
            rig.feed({heard(report(200, 60)), heard(report(210, 120))});
            QCOMPARE(rig.notifier.posted.size(), 1);
            QCOMPARE(model.parkingStatus(), QStringLiteral("Movement detected · 210 m from parked position"));
        }
        rig.stop();
        // The stored mark arms the restarted model with a fresh count and a fresh alert.
        auto& model = rig.startConnected();
        QCOMPARE(model.parkingStatus(), QStringLiteral("Armed · waiting for movement"));
        // 220 m and 230 m are both outside, so a second alert is posted in the new run.
        rig.feed({heard(report(220, 180)), heard(report(230, 240))});
        QCOMPARE(rig.notifier.posted.size(), 2);
    }
};

QTEST_GUILESS_MAIN(ModelGuardTests)
#include "ModelGuardTests.moc"
