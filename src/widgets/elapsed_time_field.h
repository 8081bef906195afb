#pragma once
// The elapsed-time field of the transport toolbar: a read-only line of maroon digits, wide enough
// for an hour and more, that the window rewrites ten times a second (setText with the text shown
// repaints nothing). Main thread only.

#include <QLineEdit>

namespace cantrevo {

class ElapsedTimeField : public QLineEdit {
    Q_OBJECT
public:
    explicit ElapsedTimeField(QWidget* parent = nullptr);

    // The time of an output at rest, " 0:00:000", the text the field starts with.
    static QString restingText();
    // Shows restingText().
    void reset();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitWidth();
};

} // namespace cantrevo
