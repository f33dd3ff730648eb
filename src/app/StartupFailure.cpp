#include "StartupFailure.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"

namespace {

std::function<void()>& startupQuit()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

void setStartupQuit(std::function<void()> quit)
{
    startupQuit() = std::move(quit);
}

QString startupFailureText(const QString& problem)
{
    return problem + QStringLiteral("\n\nSceneva must quit now!");
}

QString problemText(const QString& number)
{
    return QStringLiteral("A problem has occurred. ") + number;
}

QCoro::Task<> showStartupFailure(QString problem)
{
    co_await platform().dialogs.messageBox(startupFailureText(problem));
    // Quitting closes the main window like the Quit command, so its close handler still empties
    // the staging folder that a failed start may have filled.
    if (startupQuit())
        startupQuit()();
    else
        platform().dialogs.quit();
}
