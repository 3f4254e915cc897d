// Screenshots of the settings window's tabs (see WindowScreenshotRig.h).

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/windows/RadioSettingsPresenter.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/WindowScreenshotRig.h"

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

namespace {

// How far apart two colours are, channel by channel, at most.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

class SettingsScreenshotTests : public WindowScreenshotTestCase {
    Q_OBJECT

    QQuickWindow& settingsWindow() const { return *rig_.scenes().settings()->window(); }

private slots:
    void settingsGeneral() {
        rig_.shootSettings(ValdrunModel::SettingsTab::general, QStringLiteral("settings-general"));
    }

    void settingsBase() {
        // Shown, the tab reads the radio's settings again: wait for its answer.
        model().setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        rig_.scenes().openSettings();
        QVERIFY(QTest::qWaitFor(
            [&] { return model().radioSettingsState() != QStringLiteral("Reading from radio…"); }, 10000));
        rig_.shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base"));
        // The editor's end, scrolled to.
        auto* scroll = settingsWindow().findChild<QQuickItem*>(QStringLiteral("radioSettingsScroll"));
        QVERIFY(scroll);
        auto* flickable = scroll->property("contentItem").value<QQuickItem*>();
        QVERIFY(flickable);
        flickable->setProperty("contentY", flickable->property("contentHeight").toDouble() - flickable->height());
        rig_.shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base-apply"));
        flickable->setProperty("contentY", 0);
    }

    // "Apply to Radio" lies below the fold of the window at its smallest:
    // the tab's scroll bar shows that there is more, drawn before any scroll.
    void settingsBaseShowsItsScrollBar() {
        model().setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        rig_.scenes().openSettings();
        QQuickWindow& window = settingsWindow();
        window.resize(window.minimumSize());
        const QImage picture = settle(window);
        auto* scroll = window.findChild<QQuickItem*>(QStringLiteral("radioSettingsScroll"));
        QVERIFY(scroll);
        QQuickItem* bar = nullptr;
        // The view's own bar, not one of a dialog that lies within it.
        for (auto* item : scroll->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickScrollBar") && item->property("orientation").toInt() == Qt::Vertical &&
                item->parentItem() == scroll) {
                bar = item;
            }
        }
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->property("size").toDouble() < 1);
        const auto* handle = bar->property("contentItem").value<QQuickItem*>();
        QVERIFY(handle);
        // The handle is drawn: its place does not look like the tab just
        // beside it.
        const QRect place = sceneRect(*handle).toAlignedRect();
        const QRgb drawn = fillColour(picture, *handle).rgb();
        const QRgb beside = fillColour(picture, place.translated(-place.width() - 4, 0)).rgb();
        QVERIFY2(distance(drawn, beside) >= 16, qPrintable(QStringLiteral("handle %1, beside it %2")
                                                               .arg(QColor(drawn).name(), QColor(beside).name())));
    }

    void settingsBaseConfirmation() {
        RadioSettingsPresenter* tab = rig_.scenes().settings()->radioSettings();
        model().setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
        QVERIFY(tab->hasWorkingCopy());
        tab->setHopLimit(5);
        tab->setTxPower(20);
        tab->requestApply();
        rig_.shootSettings(ValdrunModel::SettingsTab::base, QStringLiteral("settings-base-confirmation"));
        tab->cancelApply();
        tab->setHopLimit(3);
        tab->setTxPower(0);
    }

    void settingsAbout() { rig_.shootSettings(ValdrunModel::SettingsTab::about, QStringLiteral("settings-about")); }
};

VALDRUN_VIEW_TEST_MAIN(SettingsScreenshotTests)
#include "SettingsScreenshotTests.moc"
