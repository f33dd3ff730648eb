#include "TerminalDialogs.h"

#include <cstdio>

namespace {

// Each line of a message on its own line of the error stream, so that a script's log keeps the
// program's words together and readable.
void printMessage(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            std::fprintf(stderr, "sceneva: %s\n", qUtf8Printable(line));
    }
    std::fflush(stderr);
}

} // namespace

QCoro::Task<> TerminalDialogs::messageBox(QString text)
{
    m_messages << text;
    printMessage(text);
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
    printMessage(text);
    const bool yes = m_answer || (!m_onlyAccept.isEmpty() && accept == m_onlyAccept);
    printMessage(yes ? QStringLiteral("Answered: %1").arg(accept) : QStringLiteral("Answered: Cancel"));
    co_return yes;
}

QCoro::Task<std::optional<std::filesystem::path>> TerminalDialogs::chooseFolder(QString)
{
    co_return std::nullopt;
}
