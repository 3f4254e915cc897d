#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace valdrun {

// The application's named colours, following the system palette: light or dark is
// read from the palette's window colour, and every colour is announced again
// when the application's palette changes (a desktop switching to dark mode).
// QML reads it as the singleton `Theme`; the text styles follow the system
// font in fixed proportions (body 13, caption 10, title 2 17…).
class Theme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor mint READ mint NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor white READ white NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor controlBackground READ controlBackground NOTIFY changed)
    // The fill of a text field or stepper in a box of that colour: the box's
    // own colour in the light appearance, where the field's frame shows; the
    // buttons' on a dark desktop, where the style's frame, darker than the
    // window, is lost on the box.
    Q_PROPERTY(QColor fieldBackground READ fieldBackground NOTIFY changed)
    // Behind the columns and panels of a window.
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)
    // Above the horizon of a tilted map.
    Q_PROPERTY(QColor mapSky READ mapSky NOTIFY changed)
    // The application's text styles, scaled from the system font (the body style).
    Q_PROPERTY(QFont body READ body NOTIFY changed)
    Q_PROPERTY(QFont callout READ callout NOTIFY changed)
    Q_PROPERTY(QFont caption READ caption NOTIFY changed)
    Q_PROPERTY(QFont headline READ headline NOTIFY changed)
    Q_PROPERTY(QFont title3 READ title3 NOTIFY changed)
    Q_PROPERTY(QFont title2 READ title2 NOTIFY changed)
    Q_PROPERTY(QFont title READ title NOTIFY changed)

public:
    explicit Theme(QObject* parent = nullptr);
    static Theme* create(QQmlEngine*, QJSEngine*) { return new Theme; }

    bool isDark() const;
    QColor blue() const;
    QColor orange() const;
    QColor green() const;
    QColor mint() const;
    QColor red() const;
    QColor white() const { return Qt::white; }
    QColor primary() const;
    QColor secondary() const;
    QColor accent() const;
    QColor controlBackground() const;
    QColor fieldBackground() const;
    QColor windowBackground() const;
    QColor separator() const;
    QColor mapSky() const;

    QFont body() const;
    QFont callout() const;
    QFont caption() const;
    QFont headline() const;
    QFont title3() const;
    QFont title2() const;
    QFont title() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace valdrun
