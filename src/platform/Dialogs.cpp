#include "Dialogs.h"

QCoro::Task<bool> Dialogs::confirm(QString, QString)
{
    co_return false;
}

QCoro::Task<std::optional<std::filesystem::path>> Dialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}
