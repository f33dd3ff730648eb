#include "Startup.h"

#include "App.h"
#include "ui/FileTypes.h"
#include "ui/MainWin.h"
#include "ui/MenuBarStyle.h"

#include <QApplication>

void startProgram()
{
    // Before any menu bar exists, which asks the style for its overflow icon when it is made.
    QApplication::setStyle(new MenuBarStyle);
    FileTypes::registerTypes();
    static App* app = new App;
    // The open check runs first, so a volume without the default picture gets exactly one message
    // and no window.
    if (app->Event_Open())
        MainWin::instance();
}
