// The windows' shared pieces: the icon map and the icon item, the theme's
// colours in light and dark, and the display clock.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>

#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/ui/IconCatalog.h"
#include "Valdrun/ui/IconItem.h"
#include "Valdrun/ui/Theme.h"

using namespace std::chrono_literals;
using namespace valdrun;

namespace {

// Something whose signals the clock can watch.
class Source : public QObject {
    Q_OBJECT
signals:
    // Two ordinary signals, so the clock test can tell the notices it watches apart from QObject's
    // own objectNameChanged.
    void somethingChanged();
    void refreshed();
};

// The highest alpha over all pixels: 0 means nothing was drawn, and 255 means some pixel is fully
// opaque.
int maximumAlpha(const QImage& image) {
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    }
    return alpha;
}

// The colour of the most opaque pixel, un-premultiplied.
QColor strongestColour(const QImage& image) {
    // Starting from a zero-alpha value means a blank image yields a fully transparent colour, and
    // ties keep the first pixel in row order.
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(strongest)) strongest = image.pixel(x, y);
        }
    }
    return QColor::fromRgba(strongest);
}

// Paints straight onto a 32×32 image, without a window or scene. The item must already have a
// width and height, since paint centres the icon by them.
QImage draw(IconItem& icon) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter);
    return image;
}

// Only four roles are set. The window grey has a lightness well under 0.5, so Theme reads this
// palette as dark.
QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    return palette;
}

}  // namespace

class UiFoundationTests : public QObject {
    Q_OBJECT

private slots:
    // Every listed name must map to a readable resource that contains currentColor, since tinting
    // works by replacing that word.
    void everySymbolNameHasAShippedSvgDrawnInTheCurrentColour() {
        const QStringList names = IconCatalog::symbolNames();
        // A floor on the table size, so a table that loses entries fails here.
        QVERIFY(names.size() >= 38);
        for (const QString& name : names) {
            const auto path = IconCatalog::resourcePath(name);
            QVERIFY2(path.has_value(), qPrintable(name));
            QFile file(*path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(*path));
            QVERIFY2(file.readAll().contains("currentColor"), qPrintable(*path));
        }
        QVERIFY(!IconCatalog::resourcePath(u"no.such.symbol").has_value());
        QVERIFY(QFile::exists(QStringLiteral(":/icons/tabler/LICENSE")));
        // Two fixed mappings, one filled and one outline, pin down the path format.
        QCOMPARE(*IconCatalog::resourcePath(u"location.fill"), QStringLiteral(":/icons/tabler/filled/location.svg"));
        QCOMPARE(*IconCatalog::resourcePath(u"cable.connector"), QStringLiteral(":/icons/tabler/outline/usb.svg"));
    }

    void iconsAreDrawnInTheAskedColour() {
        const auto svg = IconCatalog::tintedSvg(u"location.fill", QColor(0x0a, 0x84, 0xff));
        // The tinted text carries the colour as lowercase #rrggbb, with no currentColor left.
        QVERIFY(svg && svg->contains("#0a84ff") && !svg->contains("currentColor"));
        QVERIFY(!IconCatalog::tintedSvg(u"no.such.symbol", Qt::black).has_value());

        IconItem icon;
        // The default size of 16 sets the implicit size at construction.
        QCOMPARE(icon.implicitWidth(), 16.0);
        icon.setSize(32);
        QCOMPARE(icon.implicitHeight(), 32.0);
        // Setting the same size again takes the early return.
        icon.setSize(32);
        // paint reads width and height, not size, so both are set to match the 32×32 canvas.
        icon.setWidth(32);
        icon.setHeight(32);
        icon.setName(QStringLiteral("location.fill"));
        icon.setColor(QColor(0x0a, 0x84, 0xff));
        const QImage blue = draw(icon);
        // An opaque colour must reach full alpha somewhere, and the most opaque pixel must carry
        // the exact RGB.
        QCOMPARE(maximumAlpha(blue), 255);
        QCOMPARE(strongestColour(blue).rgb(), QColor(0x0a, 0x84, 0xff).rgb());

        // A translucent colour keeps its alpha.
        icon.setName(QStringLiteral("gear"));
        icon.setColor(QColor(0, 0, 0, 128));
        // Alpha 128 becomes a painter opacity of about 0.5, so the peak alpha is 128, give or take
        // one for rounding.
        QVERIFY(qAbs(maximumAlpha(draw(icon)) - 128) <= 1);

        // An unknown name draws nothing.
        icon.setName(QStringLiteral("no.such.symbol"));
        // The unknown name clears the renderer left over from gear, so paint returns at once.
        QCOMPARE(maximumAlpha(draw(icon)), 0);
    }

    void themeFollowsThePaletteInLightAndDark() {
        const QPalette original = QGuiApplication::palette();
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::WindowText, Qt::black);
        // The light palette is applied before the Theme exists, so the first reads need no signal.
        QGuiApplication::setPalette(light);

        Theme theme;
        QVERIFY(!theme.isDark());
        QCOMPARE(theme.primary(), QColor(Qt::black));
        // Secondary is the primary colour, dimmed.
        QCOMPARE(theme.secondary().rgb(), theme.primary().rgb());
        QVERIFY(theme.secondary().alphaF() < 1);
        // Kept to compare against after the switch to dark.
        const QList<QColor> namedInTheLight{theme.blue(), theme.orange(), theme.green(), theme.mint(), theme.red()};

        QSignalSpy changed(&theme, &Theme::changed);
        QGuiApplication::setPalette(darkPalette());
        // Changing the application palette reaches the theme's event filter, which emits changed;
        // the test asks for at least one signal, not exactly one.
        QVERIFY(changed.count() >= 1);
        QVERIFY(theme.isDark());
        // The named colours take their dark appearance.
        const QList<QColor> namedInTheDark{theme.blue(), theme.orange(), theme.green(), theme.mint(), theme.red()};
        // Each of the five named colours must differ between the two appearances.
        for (qsizetype i = 0; i < namedInTheLight.size(); ++i) QVERIFY(namedInTheDark[i] != namedInTheLight[i]);
        // The others are the palette's.
        QCOMPARE(theme.primary(), QColor(Qt::white));
        QCOMPARE(theme.controlBackground(), QColor(0x1e, 0x1e, 0x1e));
        QCOMPARE(theme.accent(), QColor(0x0a, 0x84, 0xff));
        QCOMPARE(theme.white(), QColor(Qt::white));

        // Text styles keep their proportions to the system font.
        QVERIFY(theme.caption().pointSizeF() < theme.body().pointSizeF());
        QVERIFY(theme.title2().pointSizeF() > theme.title3().pointSizeF());
        // Body is scaled by 13/13, which is the system font's own size.
        QCOMPARE(theme.body().pointSizeF(), QGuiApplication::font().pointSizeF());
        QGuiApplication::setPalette(original);
    }

    // DisplayClock holds its now until a watched object emits one of its own signals; each such
    // emit moves it to the underlying clock's current time.
    void theClockMovesOnEveryNoticeOfWhatItWatches() {
        testing::ManualClock clock;
        DisplayClock display(clock);
        Source source;
        display.watch(&source);
        QSignalSpy advanced(&display, &DisplayClock::advanced);
        const Instant start = display.now();

        clock.advance(90s);
        // Advancing the underlying clock alone does not move the displayed time.
        QCOMPARE(display.now(), start);  // nothing announced yet
        emit source.somethingChanged();
        QCOMPARE(advanced.count(), 1);
        QCOMPARE(display.now(), start + 90s);

        clock.advance(10s);
        emit source.refreshed();
        QCOMPARE(advanced.count(), 2);
        QCOMPARE(display.now(), start + 100s);

        // QObject's own signals say nothing about the state shown.
        source.setObjectName(QStringLiteral("renamed"));
        // objectNameChanged is QObject's own signal, so the count stays at 2.
        QCOMPARE(advanced.count(), 2);
    }

    // Relative texts are measured from display.now(), not the clock, so a 5-minute gap reads "now"
    // until advance catches up.
    void timeTextsAreMeasuredFromTheDisplayedNow() {
        testing::ManualClock clock;
        DisplayClock display(clock);
        const Instant heard = clock.now();
        clock.advance(5min);
        QCOMPARE(display.relativeText(heard), QStringLiteral("now"));
        display.advance();
        QCOMPARE(display.relativeText(heard), QStringLiteral("5 minutes ago"));
        clock.advance(25h);
        display.advance();
        // 25 hours after the previous advance, and 25 h 5 min after heard, the text reads
        // "yesterday".
        QCOMPARE(display.relativeText(heard), QStringLiteral("yesterday"));
        // 1,700,000,000 s after 1970 in New York.
        QCOMPARE(display.absoluteText(heard), QStringLiteral("Nov 14, 2023, 5:13\u202fPM"));
    }

    // The wall clock set back or forth by a day: what happens now reads "now"
    // either way.
    void timeTextsFollowTheWallClockBothWays() {
        // Each step, -24h and 24h, starts from a fresh clock and display, so the two runs share no
        // state.
        for (const auto step : {-24h, 24h}) {
            testing::ManualClock clock;
            DisplayClock display(clock);
            clock.advance(5min);
            clock.stepWallClock(step);
            display.advance();
            // After a wall-clock step, advance takes the clock's new now, so an event heard at
            // that moment reads "now" in both directions.
            QCOMPARE(display.now(), clock.now());
            QCOMPARE(display.relativeText(clock.now()), QStringLiteral("now"));
        }
    }
};

// QTEST_MAIN sets up the application object that the palette, font and resource calls need.
QTEST_MAIN(UiFoundationTests)
#include "UiFoundationTests.moc"
