#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Encodes "10.7.4" as Gestalt did: one hexadecimal digit per decimal part, so 10.7.4 is 0x1074,
// 10.5 is 0x1050, and a part above 9 is stored as 9 (10.4.11 is 0x1049). Empty unless the
// version is 10.x with numeric parts.
std::optional<qint32> encodeSystemVersion(const QString& productVersion);

// The ProductVersion string of a SystemVersion.plist document; empty when the document is not
// a well-formed property list with that key.
std::optional<QString> productVersionFromPlist(const QByteArray& plistXml);
