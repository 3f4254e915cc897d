/*
 * Tests the coroutine wrappers awaitAppend and awaitLoad over the message and position stores.
 * Each test makes a store in a temporary folder, with completions posted to the thread of a
 * QObject, and drives the awaited calls with QCoro::waitFor. The helpers build records with a
 * fresh id from Uuid::random() and a fixed timestamp. outcome turns an append's exception into a
 * string, since waitFor does not carry exceptions. The tests check three things: where awaits
 * resume, how failures map to exceptions, and that completions for a destroyed context are
 * dropped.
 */
#include "Valdrun/platform/StoreAwaiting.h"

#include "core/AtomicFile.h"
#include "core/MessageStore.h"
#include "core/PositionStore.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace valdrun;
using valdrun::core::MeshMessage;
using valdrun::core::MeshPosition;

namespace {

MeshMessage message(std::uint32_t packetID, std::string text) {
    return MeshMessage(jsonwire::Uuid::random(), packetID, 1, core::broadcastNodeNumber, 0, std::move(text),
                       jsonwire::Instant{std::chrono::seconds(1'700'000'000)}, true);
}

MeshPosition position(std::uint32_t node, double latitude) {
    return MeshPosition(jsonwire::Uuid::random(), node, latitude, 8.5, std::nullopt,
                        jsonwire::Instant{std::chrono::seconds(1'700'000'000)});
}

// What awaiting an append ends in (QCoro::waitFor does not carry exceptions).
QCoro::Task<QString> outcome(QCoro::Task<void> append) {
    try {
        co_await std::move(append);
        co_return QStringLiteral("saved");
    } catch (const core::StoreError&) {
        co_return QStringLiteral("StoreError");
    } catch (const std::invalid_argument&) {
        co_return QStringLiteral("invalid_argument");
    }
}

}  // namespace

class StoreAwaitingTests : public QObject {
    Q_OBJECT
private slots:
    void awaitingResumesOnTheMainThreadWithTheStoresResults() {
        QTemporaryDir dir;
        // postToThreadOf(this) sends completions to the test object's thread, which is the main
        // thread whose events waitFor processes while it waits.
        core::PositionStore store(fs::path(dir.path().toStdString()) / "positions.json", postToThreadOf(this));
        QThread* const main = QThread::currentThread();

        auto appendThenLoad = [&]() -> QCoro::Task<std::vector<MeshPosition>> {
            co_await awaitAppend(store, position(1, 47.0), 10);
            if (QThread::currentThread() != main) throw std::logic_error("an append resumed off the main thread");
            co_await awaitAppend(store, position(1, 47.0), 10);  // a repeat is no failure
            co_await awaitAppend(store, position(2, 47.5), 10);
            auto loaded = co_await awaitLoad(store);
            if (QThread::currentThread() != main) throw std::logic_error("a load resumed off the main thread");
            co_return loaded;
        };
        const auto loaded = QCoro::waitFor(appendThenLoad());
        // The first append is repeated with the same node and latitude, so three appends leave two
        // records: node 1 at 47.0, then node 2 at 47.5.
        QCOMPARE(loaded.size(), std::size_t(2));
        QCOMPARE(loaded[0].nodeNumber(), 1u);
        QCOMPARE(loaded[1].latitude(), 47.5);
    }

    void aFailedAppendThrowsTheStoreError() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        // A plain file named blocker stands where the store's folder should be, so no
        // messages.json can be made beneath it and the append fails with StoreError.
        core::AtomicFile::write(folder / "blocker", "in the way");
        core::MessageStore store(folder / "blocker" / "messages.json", postToThreadOf(this));

        QCOMPARE(QCoro::waitFor(outcome(awaitAppend(store, message(1, "hello"), 5000))), "StoreError");
        QCOMPARE(QCoro::waitFor(outcome(awaitAppend(store, message(2, "hello"), -1))), "invalid_argument");
        // Neither failed append left a record, so loading finds the store empty.
        QVERIFY(QCoro::waitFor(awaitLoad(store)).empty());
    }

    void completionsForAContextThatIsGoneAreDropped() {
        QTemporaryDir dir;
        auto context = std::make_unique<QObject>();
        bool completed = false;
        {
            core::MessageStore store(fs::path(dir.path().toStdString()) / "messages.json", postToThreadOf(context.get()));
            store.append(message(1, "kept"), 10, [&](core::SaveOutcome) { completed = true; });
        }  // the append has run and its completion waits in the queue
        // The context is destroyed before events are processed, so the completion still queued for
        // it never runs and completed stays false.
        context.reset();
        QCoreApplication::processEvents();
        QVERIFY(!completed);

        // A new store over the same file loads the one message, so the append was saved even
        // though its completion was dropped.
        core::MessageStore again(fs::path(dir.path().toStdString()) / "messages.json", postToThreadOf(this));
        QCOMPARE(QCoro::waitFor(awaitLoad(again)).size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(StoreAwaitingTests)
#include "StoreAwaitingTests.moc"
