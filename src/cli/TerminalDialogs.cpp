#include "TerminalDialogs.h"

#include "Terminal.h"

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
    const bool yes = m_answer || (!m_onlyAccept.isEmpty() && accept == m_onlyAccept);
    Terminal::say(yes ? QStringLiteral("Answered: %1").arg(accept) : QStringLiteral("Answered: Cancel"));
    co_return yes;
}

QCoro::Task<std::optional<std::filesystem::path>> TerminalDialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}
