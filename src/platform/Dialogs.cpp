/*
 * Default answers for questions a fake leaves unscripted: decline or cancel.
 */
#include "Dialogs.h"

QCoro::Task<bool> Dialogs::confirm(QString, QString)
{
    co_return false;
}

QCoro::Task<bool> Dialogs::offerFoundBackup(QString, std::filesystem::path)
{
    co_return false;
}

QCoro::Task<std::optional<std::filesystem::path>> Dialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}
