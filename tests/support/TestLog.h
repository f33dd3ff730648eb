#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

// One ordered record of what a test's platform was asked to do, so a test can check the order
// of pauses, messages, shell commands and privileged starts across all of them.
class TestLog {
public:
    void add(const QString& entry)
    {
        entries.append(entry);
        if (observer)
            observer(entry);
    }
    // The entries that start with one of the prefixes, in order.
    QStringList only(const QStringList& prefixes) const
    {
        QStringList kept;
        for (const QString& entry : entries) {
            for (const QString& prefix : prefixes) {
                if (entry.startsWith(prefix)) {
                    kept << entry;
                    break;
                }
            }
        }
        return kept;
    }
    // The pauses, messages, commands and privileged starts, in order: the steps a job takes.
    QStringList steps() const { return only({"pause", "message", "run", "privileged"}); }

    // A command without elevation as the log spells it: "run", the program, its arguments.
    static QString command(const QList<QByteArray>& programAndArguments)
    {
        QString entry = QStringLiteral("run");
        for (const QByteArray& word : programAndArguments)
            entry += u' ' + QString::fromLocal8Bit(word);
        return entry;
    }

    QStringList entries;
    // Called with each entry as it is added, to look at the world at that moment.
    std::function<void(const QString&)> observer;
};
