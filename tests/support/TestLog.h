#pragma once

#include <QStringList>

// One ordered record of what a test's platform was asked to do, so a test can check the order
// of pauses, messages, commands and privileged starts across all of them.
class TestLog {
public:
    void add(const QString& entry) { entries.append(entry); }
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
    // The pauses, messages and privileged starts, in order: the steps a job takes.
    QStringList steps() const { return only({"pause", "message", "privileged"}); }

    QStringList entries;
};
