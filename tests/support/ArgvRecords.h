#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// What the argv recorder (ArgvRecorder.cpp) wrote: one record per start of a stand-in tool.
struct ArgvRecord {
    QByteArray parent;     // the executable of the process that started it
    QList<QByteArray> argv; // exactly as received, program name first
};

inline QList<ArgvRecord> readArgvRecords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().split('\0');
    QList<ArgvRecord> records;
    // The content ends in a NUL, which leaves one empty field after the last record.
    qsizetype at = 0;
    while (at + 2 < fields.size()) {
        ArgvRecord record;
        record.parent = fields.at(at);
        const int count = fields.at(at + 1).toInt();
        at += 2;
        if (count <= 0 || at + count > fields.size())
            return {};
        record.argv = fields.mid(at, count);
        at += count;
        records.append(record);
    }
    return records;
}
