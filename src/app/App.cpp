#include "App.h"

#include "StartupFailure.h"
#include "VersionGate.h"
#include "platform/Platform.h"
#include "ui/MenuBar1.h"

App::App()
{
    MenuBar1::instance();
}

bool App::Event_Open()
{
    if (VersionGate::defaultPicturePresent(platform().system))
        return true;
    // Runs on by itself from the event loop; the program quits at its end.
    showStartupFailure(VersionGate::missingDefaultPictureProblem());
    return false;
}
