#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSvgRenderer;

namespace valdrun {

// `Icon` in QML: one of the shipped icons, named by its symbol name
// ("cable.connector"), drawn in `color` in a square of `size` points:
//
//     Icon { name: "location.fill"; color: Theme.blue; size: 16 }
//
// The name → file map is IconCatalog's. An unknown name draws nothing.
class IconItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)

public:
    explicit IconItem(QQuickItem* parent = nullptr);
    ~IconItem() override;

    const QString& name() const { return name_; }
    void setName(const QString& name);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);
    qreal size() const { return size_; }
    void setSize(qreal size);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    void reload();

    QString name_;
    QColor color_ = Qt::black;
    qreal size_ = 16;
    std::unique_ptr<QSvgRenderer> renderer_;
};

}  // namespace valdrun
