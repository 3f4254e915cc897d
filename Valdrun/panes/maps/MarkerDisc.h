#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSvgRenderer;

namespace valdrun {

// `MarkerDisc` in QML, the drawing of a map marker (MapMarker.qml gives it
// the theme's sizes and colours): a filled disc of `diameter` with a soft
// shadow below it and a symbol on it. The shadow stays within the item's
// margin, so the item's centre is the disc's centre, where a map annotation
// pins it. A painted item, as map annotations draw their content.
class MarkerDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // A symbol name of the shipped icons ("location.fill").
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(qreal symbolSize READ symbolSize WRITE setSymbolSize NOTIFY changed)
    Q_PROPERTY(QColor symbolColor READ symbolColor WRITE setSymbolColor NOTIFY changed)

public:
    // Black at 0.33, blurred over 3 points, 2 points below the disc.
    static constexpr qreal shadowBlur = 3;
    static constexpr qreal shadowOffset = 2;
    static constexpr qreal margin = shadowBlur + shadowOffset;

    explicit MarkerDisc(QQuickItem* parent = nullptr);
    ~MarkerDisc() override;

    qreal diameter() const { return diameter_; }
    void setDiameter(qreal diameter);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);
    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    qreal symbolSize() const { return symbolSize_; }
    void setSymbolSize(qreal size);
    const QColor& symbolColor() const { return symbolColor_; }
    void setSymbolColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void reloadSymbol();
    void changedLook();

    qreal diameter_ = 38;
    QColor color_ = Qt::blue;
    QString symbol_;
    qreal symbolSize_ = 16;
    QColor symbolColor_ = Qt::white;
    std::unique_ptr<QSvgRenderer> renderer_;
};

}  // namespace valdrun
