/*
 * Shared set-up for dialogs: their place on the screen, their OK and Cancel buttons, and their
 * help. No state is kept between calls, and connectHelp reads the property once, so it must be set
 * beforehand.
 */
#include "components/help_window.h"
#include "dialogs/dialog_frame_p.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

namespace cantrevo {

void centreOnScreen(QDialog& dialog) {
    const QWidget* parent = dialog.parentWidget();
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // Sized first, because the centring uses the frame's size: 400 by 300 on a free area of 1920
    // by 1080 starting at 0, 0 lands near 760, 390.
    dialog.adjustSize();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

// Only Cancel is connected here. The caller connects OK and can store its answers before
// accepting.
void markOkAndCancel(QDialog& dialog, QPushButton* ok, QPushButton* cancel) {
    ok->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, ok));
    ok->setDefault(true);
    cancel->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton, nullptr, cancel));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

void connectHelp(QDialog& dialog, QPushButton* help) {
    const int helpContext = dialog.property("helpContext").toInt();
    const auto open = [helpContext] { showHelp(helpContext); };
    QObject::connect(help, &QPushButton::clicked, &dialog, open);
    QObject::connect(new QShortcut(QKeySequence::HelpContents, &dialog), &QShortcut::activated, &dialog,
                     open);
}

} // namespace cantrevo
