/*
 * Tests RecordArrayFile with a one-field Note record. Each test gets its own temporary folder from
 * folder(). The tests cover three cases: saved records come back in order; a file that cannot be
 * read as records is moved aside under a ".unreadable-" name and a later save replaces it; a
 * damaged file that cannot be moved makes every save refuse, so the file stays as it was.
 */
#include "Valdrun/platform/RecordArrayFile.h"

#include "core/AtomicFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using valdrun::RecordArrayFile;
using valdrun::core::AtomicFile::read;
using valdrun::core::AtomicFile::write;

namespace {

struct Note {
    std::string text;
    friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace

// This codec is how RecordArrayFile<Note> turns a Note into JSON and back. Decoding requires a
// string "text" field, so the data row holding {"text": 1} fails to decode even though it is valid
// JSON.
template <>
struct jsonwire::Codec<Note> {
    static Note decode(const Json& v) { return Note{required<std::string>(v, "text")}; }
    static Json encode(const Note& note) { return Json{{"text", note.text}}; }
};

namespace {

// Lists the files beside `file` whose names begin with its own name plus ".unreadable-", for
// example "notes.json.unreadable-…", which is how a moved-aside copy is found without knowing its
// full name.
std::vector<fs::path> keptAside(const fs::path& file) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-")) {
            kept.push_back(entry.path());
        }
    }
    return kept;
}

}  // namespace

class RecordArrayFileTests : public QObject {
    Q_OBJECT
private slots:
    void savedRecordsLoadBackInOrder() {
        const auto file = folder() / "sub" / "notes.json";
        RecordArrayFile<Note> notes(file);
        // The "sub" folder does not exist yet, and a missing file loads as no records rather than
        // as an error.
        QVERIFY(notes.load().empty());  // no file yet
        // save returns nothing on success and a refusal text otherwise, so `!` asserts success.
        // The read on the next line also shows that save created the missing "sub" folder.
        QVERIFY(!notes.save({{"b/c"}, {"a"}}));
        // The expected text is compact JSON with the slash in "b/c" written as "\/", and the
        // records appear in the order they were given.
        QCOMPARE(read(file).value(), std::string(R"([{"text":"b\/c"},{"text":"a"}])"));
        // A fresh instance decodes the same records in the same order, so the order survives a
        // round trip through the file.
        QVERIFY(RecordArrayFile<Note>(file).load() == (std::vector<Note>{{"b/c"}, {"a"}}));
        QVERIFY(!notes.movedAside());
    }

    void aDamagedFileIsKeptAsideAndReplacedOnSave_data() {
        QTest::addColumn<QByteArray>("contents");
        // Each row damages the file at a different stage: the JSON does not parse, the top level
        // is not an array, or an element fails to decode.
        QTest::newRow("not JSON") << QByteArray(R"([{"text": )");
        QTest::newRow("not an array") << QByteArray(R"({"text": "a"})");
        QTest::newRow("a record that does not decode") << QByteArray(R"([{"text": 1}])");
    }
    void aDamagedFileIsKeptAsideAndReplacedOnSave() {
        QFETCH(QByteArray, contents);
        const auto file = folder() / "notes.json";
        write(file, contents.toStdString());
        RecordArrayFile<Note> notes(file);
        QVERIFY(notes.load().empty());
        const auto kept = keptAside(file);
        QCOMPARE(kept.size(), 1u);
        // movedAside reports exactly the one path that keptAside found.
        QCOMPARE(notes.movedAside().value(), kept.front());
        QCOMPARE(read(kept.front()).value(), contents.toStdString());

        QVERIFY(!notes.save({{"new"}}));
        QCOMPARE(read(file).value(), std::string(R"([{"text":"new"}])"));
        // The save replaced only the main file and left the kept copy unchanged.
        QCOMPARE(read(kept.front()).value(), contents.toStdString());
    }

    void aDamagedFileThatCannotBeMovedIsNeverOverwritten() {
        // A name of the longest length a folder allows: the file reads, but the
        // longer name it would be kept under cannot exist, so the move fails.
        const auto file = folder() / std::string(255, 'n');
        std::ofstream(file) << "damaged";  // its temporary file's name would be too long too
        RecordArrayFile<Note> notes(file);
        QVERIFY(notes.load().empty());
        QVERIFY(!notes.movedAside());
        // Saving twice checks that the refusal persists rather than applying only to the first
        // save after load.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto refusal = notes.save({{"new"}});
            QVERIFY(refusal);
            QVERIFY2(refusal->startsWith("the stored file could not be read and could not be moved aside ("),
                     qPrintable(*refusal));
        }
        // After both refused saves, the damaged contents are still in place.
        QCOMPARE(read(file).value(), std::string("damaged"));
    }

private:
    // A fresh folder for each test and each data row.
    fs::path folder() {
        // Each QTemporaryDir stays alive, and its folder on disk with it, for as long as the test
        // object exists. The unique_ptr keeps each object in place as the vector grows.
        dirs_.push_back(std::make_unique<QTemporaryDir>());
        return fs::path(dirs_.back()->path().toStdString());
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
};

QTEST_GUILESS_MAIN(RecordArrayFileTests)
#include "RecordArrayFileTests.moc"
