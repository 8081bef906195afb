// Cantrevo: auditions folders of WAVE files. Starts the codec manager, shows the main window and
// runs the event loop until the window is closed.

#include "app/application.h"
#include "app/main_window.h"
#include "platform/codec/codec_manager.h"
#include "platform/codec/codec_sound_converter.h"
#include "playback/codec_access.h"

int main(int argc, char** argv) {
    cantrevo::Application application(argc, argv);

    // Compressed files play through the codec manager, and the meters show them as PCM.
    cantrevo::acmLoad(&cantrevo::codecManager());
    cantrevo::useCodecManagerForSoundMapper(cantrevo::codecManager());

    cantrevo::MainWindow window;
    window.show();
    return cantrevo::Application::exec();
}
