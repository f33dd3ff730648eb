/*
 * Answers the program's dialogs with no person present. Messages are printed and kept, and file
 * and folder choices come back empty. Questions get whatever answer was set beforehand.
 */
#include "TerminalDialogs.h"

#include "Terminal.h"

#include "platform/FileHandle.h"

QCoro::Task<> TerminalDialogs::messageBox(QString text)
{
    m_messages << text;
    Terminal::say(text);
    co_return;
}

QCoro::Task<QString> TerminalDialogs::saveFileName(QString, QString)
{
    co_return QString();
}

void TerminalDialogs::quit()
{
    m_quitAsked = true;
}

QCoro::Task<bool> TerminalDialogs::confirm(QString text, QString accept)
{
    Terminal::say(text);
    // Yes when every question is to be accepted, or when this question's button equals the one
    // named; while no button is named, this part never matches.
    const bool yes = m_answer || (!m_onlyAccept.isEmpty() && accept == m_onlyAccept);
    Terminal::say(yes ? QStringLiteral("Answered: %1").arg(accept) : QStringLiteral("Answered: Cancel"));
    co_return yes;
}

QCoro::Task<bool> TerminalDialogs::offerFoundBackup(QString text, std::filesystem::path folder)
{
    Terminal::say(text);
    Terminal::say(QStringLiteral("Not adopted: a new backup is taken. To use the backup found instead, run "
                                 "Sceneva again with --adopt %1")
                      .arg(QString::fromLocal8Bit(shellQuoted(QByteArray::fromStdString(folder.native())))));
    co_return false;
}

QCoro::Task<std::optional<std::filesystem::path>> TerminalDialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}
