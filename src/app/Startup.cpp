#include "Startup.h"

#include "App.h"
#include "ui/MainWin.h"

void startProgram()
{
    // The picture file types are registered here once the drop intake exists.
    static App* app = new App;
    // The open check runs first, so a volume without the default picture gets exactly one message
    // and no window.
    if (app->Event_Open())
        MainWin::instance();
}
