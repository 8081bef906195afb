#pragma once
// Tooltip switches of the window's controls, each with a parent to follow: a control that follows
// its parent shows its tooltip when the parent would, one that does not follows its own switch,
// and the window itself shows none. Status-bar hints are not touched. Main thread.

#include <QObject>

class QWidget;

namespace cantrevo {

class HintSwitches : public QObject {
public:
    explicit HintSwitches(QWidget* window);

    // Lets the control's tooltip show only while its switches allow it.
    void watch(QWidget* control);

    static void setShowHint(QWidget* control, bool show);
    static void setParentShowHint(QWidget* control, bool follow);
    // Whether the control shows its tooltip now; a floating toolbar still counts as the window's.
    bool showsHint(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

} // namespace cantrevo
