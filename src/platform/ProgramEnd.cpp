#include "ProgramEnd.h"

#include <QList>
#include <cstring>

namespace {

// The last line a program wrote that says anything: tools put their reason there, after
// whatever progress they printed before.
QString lastWords(const QByteArray& errors)
{
    const QList<QByteArray> lines = errors.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = QString::fromLocal8Bit(line->trimmed());
        if (!text.isEmpty())
            return text.left(300);
    }
    return {};
}

} // namespace

QString ProgramEnd::cause() const
{
    if (!started())
        return QStringLiteral("could not be started: %1").arg(QString::fromLocal8Bit(std::strerror(startError)));
    const QString how = signal != 0
        ? QStringLiteral("ended by signal %1, %2").arg(signal).arg(QString::fromLocal8Bit(::strsignal(signal)))
        : QStringLiteral("exit status %1").arg(exitStatus);
    const QString words = lastWords(errors);
    return words.isEmpty() ? how : words + QStringLiteral(" (") + how + u')';
}
