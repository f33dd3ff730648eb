#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// Encodes "10.7.4" as Gestalt did: one hexadecimal digit per decimal part, so 10.7.4 is 0x1074,
// 10.5 is 0x1050, and a part above 9 is stored as 9 (10.4.11 is 0x1049). Empty unless the
// version is 10.x with numeric parts.
std::optional<qint32> encodeSystemVersion(const QString& productVersion);

// The ProductVersion string of a SystemVersion.plist document; empty when the document is not
// a well-formed property list with that key.
std::optional<QString> productVersionFromPlist(const QByteArray& plistXml);

// The string values of a flat property list's <dict>, by key; empty when the document is not a
// well-formed property list. Values of other types are left out.
std::optional<QMap<QString, QString>> plistStrings(const QByteArray& plistXml);

// Writes keys and values as a flat property list, the form plistStrings() reads back.
QByteArray plistDocument(const QMap<QString, QString>& strings);

// Which release of the system a volume holds, as its SystemVersion.plist names it.
struct SystemRelease {
    QString productVersion; // "10.8.2"
    QString buildVersion;   // "12C60"; empty when the file names none
    bool operator==(const SystemRelease&) const = default;
};

// Empty unless the document has a ProductVersion.
std::optional<SystemRelease> systemReleaseFromPlist(const QByteArray& plistXml);
