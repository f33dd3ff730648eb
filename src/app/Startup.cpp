#include "Startup.h"

#include "ui/MainWin.h"

void startProgram()
{
    MainWin::instance();
}
