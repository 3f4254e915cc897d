#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QSettings;

namespace valdrun {

class ValdrunModel;

// The settings window's frame, General tab (guard radius) and About tab. The
// chosen tab is the model's, so the main window can open the window on its
// base radio tab, and it is kept while the application runs.
class SettingsPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings are made with their window.")
    // 0 General, 1 Base, 2 About.
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(double parkingRadius READ parkingRadius WRITE setParkingRadius NOTIFY parkingRadiusChanged)
    Q_PROPERTY(QString radiusText READ radiusText NOTIFY parkingRadiusChanged)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString legalNotice READ legalNotice CONSTANT)
    Q_PROPERTY(QStringList attributions READ attributions CONSTANT)

public:
    // The defaults are read for the map's tile source.
    SettingsPresenter(ValdrunModel& model, const QSettings& defaults, QObject* parent = nullptr);

    int tabIndex() const;
    void setTabIndex(int index);

    double parkingRadius() const;
    void setParkingRadius(double metres);
    // The radius in whole metres, fraction dropped: "75 m".
    QString radiusText() const;

    // The version the build was made as (the project's version), else "Development".
    static QString appVersion();
    // "Corvane Valdrun 1.0".
    static QString aboutTitle();
    static QString legalNotice();
    // What the application shows from others: the icons with their licence,
    // the map tiles of the chosen source.
    QStringList attributions() const;

signals:
    void tabIndexChanged();
    void parkingRadiusChanged();

private:
    ValdrunModel& model_;
    const QSettings& defaults_;
};

}  // namespace valdrun
