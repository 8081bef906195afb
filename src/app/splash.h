#pragma once
// The splash form shown while the main window is made: the program's picture with its version, on
// a borderless window in the middle of the screen. Main thread only.

#include <memory>

#include <QWidget>

namespace Ui {
class Splash;
}

namespace cantrevo {

class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget* parent = nullptr);
    ~Splash() override;

private:
    std::unique_ptr<Ui::Splash> ui_;
};

} // namespace cantrevo
