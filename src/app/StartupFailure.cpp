#include "StartupFailure.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"

QString startupFailureText(const QString& problem)
{
    return problem + QStringLiteral("\n\nSceneva must quit now!");
}

QString problemText(const QString& number)
{
    return QStringLiteral("A problem has occurred. ") + number;
}

QCoro::Task<> showStartupFailure(const QString& problem)
{
    Dialogs& dialogs = platform().dialogs;
    co_await dialogs.messageBox(startupFailureText(problem));
    dialogs.quit();
}
