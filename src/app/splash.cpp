/*
 * Builds the form first, since the picture and the centring read its sizes.
 */
#include "app/splash.h"

#include "ui_splash.h"
#include "widgets/toolbar_icons.h"

#include <QScreen>

namespace cantrevo {

Splash::Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::Splash>()) {
    ui_->setupUi(this);
    ui_->imSplash->setPixmap(splashPicture(ui_->imSplash->size(), devicePixelRatioF()));
    if (const QScreen* shown = screen())
        move(shown->geometry().center() - rect().center());
}

// Defined here because unique_ptr needs the complete Ui::Splash to delete it.
Splash::~Splash() = default;

} // namespace cantrevo
