#include "MacFont.h"

#include <QStringList>
#include <cstring>

namespace {

// Metric-compatible faces where they exist (Liberation Sans for Arial and Helvetica), and
// otherwise the installed face closest in width, so the texts fit the boxes laid out for the
// Mac faces.
QStringList linuxFamilies(const char* storedFamily)
{
    const auto is = [storedFamily](const char* name) { return std::strcmp(storedFamily, name) == 0; };
    if (is("Arial") || is("Helvetica"))
        return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("sans-serif")};
    if (is("Gill"))
        return {QStringLiteral("Gill Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")};
    // "Lucida Grande" and "System", the Mac's system face of the time.
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")};
}

} // namespace

QFont macFont(const char* storedFamily, int points, FontStyle style)
{
    QFont font;
    font.setFamilies(linuxFamilies(storedFamily));
    font.setPixelSize(points);
    font.setBold(style == FontStyle::Bold || style == FontStyle::BoldItalic);
    font.setItalic(style == FontStyle::Italic || style == FontStyle::BoldItalic);
    return font;
}
