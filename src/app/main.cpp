// Cantrevo: auditions folders of WAVE files. Shows the splash form, starts the codec manager, makes
// the main window and runs the event loop until the window is closed.

#include "app/application.h"
#include "app/main_window.h"
#include "app/splash.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/codec_sound_converter.h"
#include "playback/codec_access.h"

#include <memory>

int main(int argc, char** argv) {
    cantrevo::Application application(argc, argv);

    // The splash is painted at once, while the window is still being made.
    auto splash = std::make_unique<cantrevo::Splash>();
    splash->show();
    splash->repaint();
    cantrevo::Application::processEvents();

    // Compressed files play through the codec manager, and the meters show them as PCM.
    cantrevo::acmLoad(&cantrevo::codecManager());
    cantrevo::useCodecManagerForSoundMapper(cantrevo::codecManager());

    cantrevo::MainWindow window;
    window.setSplash(std::move(splash));
    window.show();
    return cantrevo::Application::exec();
}
