#include "SystemVersion.h"

#include <QStringList>
#include <QXmlStreamReader>

std::optional<qint32> encodeSystemVersion(const QString& productVersion)
{
    const QStringList parts = productVersion.trimmed().split(u'.');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0 || parts[i].startsWith(u'+'))
            return std::nullopt;
    }
    if (numbers[0] != 10)
        return std::nullopt;
    return 0x1000 + (std::min(numbers[1], 9) << 4) + std::min(numbers[2], 9);
}

std::optional<QString> productVersionFromPlist(const QByteArray& plistXml)
{
    // A property list is a flat <dict> of <key> elements each followed by its value element.
    QXmlStreamReader xml(plistXml);
    std::optional<QString> version;
    int depth = 0;
    bool nextIsVersion = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && xml.name() != u"plist")
                return std::nullopt;
            if (depth == 3 && xml.name() == u"key") {
                nextIsVersion = xml.readElementText() == u"ProductVersion";
                --depth;
            } else if (depth == 3 && nextIsVersion) {
                if (xml.name() != u"string")
                    return std::nullopt;
                version = xml.readElementText();
                --depth;
                nextIsVersion = false;
            } else if (depth == 3) {
                nextIsVersion = false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return version;
}
