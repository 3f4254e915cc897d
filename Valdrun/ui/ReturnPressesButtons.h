#pragma once

#include <QObject>

namespace valdrun {

// Return and Enter press a focused button, as Space does: the controls take
// only Space (the platform theme's press keys) unless the desktop says
// otherwise, and desktop users expect Return to work too. Watches every
// object of the application once made; the object it watches for is a Quick
// button (Button, ToolButton and their kin), which gets a Space press and
// release in place of the Return's.
class ReturnPressesButtons final : public QObject {
    Q_OBJECT

public:
    explicit ReturnPressesButtons(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace valdrun
