/*
 * Turns a system's version string into the packed number Gestalt gave, and reads and writes the
 * flat property lists that carry such strings. The reader walks the XML by depth and keeps string
 * values by their keys. Both plist readers build on it, and plistDocument writes the same shape
 * back.
 */
#include "SystemVersion.h"

#include <QStringList>
#include <algorithm>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

std::optional<qint32> encodeSystemVersion(const QString& productVersion)
{
    // Digits and dots only: anything else (blanks, line breaks, signs, other scripts' digits)
    // is not a version of a system the program serves, and would end up in the window's title.
    const bool digitsAndDots = std::all_of(productVersion.begin(), productVersion.end(),
                                           [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    // An empty string splits into one empty part, which the count refuses; a trailing dot leaves
    // an empty last part, which toInt refuses below.
    const QStringList parts = productVersion.split(u'.');
    if (!digitsAndDots || parts.size() < 2 || parts.size() > 3)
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
    // Each later part takes one hexadecimal digit: 10.13.6 gives 0x1000 + (9 << 4) + 6 = 0x1096,
    // and 10.5 leaves the last digit 0, giving 0x1050.
    return 0x1000 + (std::min(numbers[1], 9) << 4) + std::min(numbers[2], 9);
}

std::optional<QMap<QString, QString>> plistStrings(const QByteArray& plistXml)
{
    // A property list is a flat <dict> of <key> elements each followed by its value element.
    QXmlStreamReader xml(plistXml);
    QMap<QString, QString> strings;
    std::optional<QString> key;
    // Depth 1 is <plist>, 2 its <dict>, and 3 the keys and values; anything deeper is skipped.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && xml.name() != u"plist")
                return std::nullopt;
            if (depth == 3 && xml.name() == u"key") {
                // readElementText() consumes the element's end tag, so no EndElement token arrives
                // for it and depth is lowered here instead.
                key = xml.readElementText();
                --depth;
            } else if (depth == 3) {
                if (key && xml.name() == u"string") {
                    // A repeated key keeps its last string.
                    strings.insert(*key, xml.readElementText());
                    --depth;
                }
                // A value that is not a string, or a string with no key before it, clears the key,
                // so the next value pairs only with a new <key>; its own end tag lowers depth as
                // usual.
                key.reset();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

std::optional<QString> productVersionFromPlist(const QByteArray& plistXml)
{
    const auto strings = plistStrings(plistXml);
    if (!strings || !strings->contains(QStringLiteral("ProductVersion")))
        return std::nullopt;
    return strings->value(QStringLiteral("ProductVersion"));
}

std::optional<SystemRelease> systemReleaseFromPlist(const QByteArray& plistXml)
{
    const auto strings = plistStrings(plistXml);
    if (!strings || !strings->contains(QStringLiteral("ProductVersion")))
        return std::nullopt;
    return SystemRelease{strings->value(QStringLiteral("ProductVersion")),
                         strings->value(QStringLiteral("ProductBuildVersion"))};
}

QByteArray plistDocument(const QMap<QString, QString>& strings)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    writer.writeStartElement(QStringLiteral("plist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("dict"));
    // QMap iterates in key order, so the keys are written sorted whatever order they were inserted
    // in.
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        writer.writeTextElement(QStringLiteral("key"), it.key());
        writer.writeTextElement(QStringLiteral("string"), it.value());
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}
