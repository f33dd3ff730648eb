#include "Startup.h"

#include "App.h"
#include "StartupFailure.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "ui/FileTypes.h"
#include "ui/MainWin.h"
#include "ui/MenuBarStyle.h"

#include <QApplication>

QString homeInUseProblem()
{
    return QStringLiteral("Sceneva is already running for this home folder.");
}

void startProgram()
{
    // Before any menu bar exists, which asks the style for its overflow icon when it is made.
    QApplication::setStyle(new MenuBarStyle);
    // A second program on the same home would empty the staging folder under the first one's
    // unpack; it says so and quits before it has touched the working folder, or made a window
    // whose close handler would.
    if (!platform().system.claimHome()) {
        showStartupFailure(homeInUseProblem());
        return;
    }
    FileTypes::registerTypes();
    static App* app = new App;
    // The open check runs first, so a volume without the default picture gets exactly one message
    // and no window.
    if (app->Event_Open())
        MainWin::instance();
}
