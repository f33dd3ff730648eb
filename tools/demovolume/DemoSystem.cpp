#include "DemoSystem.h"

#include <QRegularExpression>

namespace {
constexpr int kFirstMinor = 5;
constexpr int kLastMinor = 8;
// 10.7.4 is where Apple moved the login image out of the linen texture into the art file.
constexpr int kFirstArtFilePatchOf107 = 4;

// The patch level a short "10.x" stands for: the last release of that line the program
// was tested on, except 10.7, whose short form means a release that still uses the texture.
int defaultPatch(int minor)
{
    return minor < 7 ? 8 : 2;
}
}

std::optional<DemoSystem> DemoSystem::fromArgument(const QString& argument)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^10\.(\d{1,2})(?:\.(\d{1,2}))?$)"));
    const QRegularExpressionMatch match = pattern.match(argument.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int minor = match.captured(1).toInt();
    if (minor < kFirstMinor || minor > kLastMinor)
        return std::nullopt;
    const bool shortForm = !match.hasCaptured(2);
    const int patch = shortForm ? defaultPatch(minor) : match.captured(2).toInt();
    return DemoSystem(minor, patch, shortForm);
}

DemoSystem::DemoSystem(int minor, int patch, bool shortForm)
    : m_minor(minor), m_patch(patch), m_shortForm(shortForm)
{
    if (minor < 7)
        m_generation = Generation::Jpeg;
    else if (minor == 7 && patch < kFirstArtFilePatchOf107)
        m_generation = Generation::Texture;
    else if (minor == 7)
        m_generation = Generation::ArtFile267;
    else
        m_generation = Generation::ArtFile272;
}

QString DemoSystem::productVersion() const
{
    return QStringLiteral("10.%1.%2").arg(m_minor).arg(m_patch);
}

QString DemoSystem::shortLabel() const
{
    if (m_shortForm)
        return QStringLiteral("10.%1").arg(m_minor);
    return productVersion();
}

QString DemoSystem::buildVersion() const
{
    // Darwin's major number runs four ahead of the Mac OS X minor number; the letter counts
    // the updates. Only the shape matters: nothing reads this but people and version checks.
    const int darwin = m_minor + 4;
    const QChar update = QChar(u'A' + qMin(m_patch, 25));
    return QStringLiteral("%1%2%3").arg(darwin).arg(update).arg(40 + m_patch * 7);
}

QString DemoSystem::copyright() const
{
    // The year of the release's last update, as the version file of that update says.
    int year = 2009;
    if (m_minor == 6)
        year = 2011;
    else if (m_minor == 7)
        year = m_patch >= kFirstArtFilePatchOf107 ? 2012 : 2011;
    else if (m_minor == 8)
        year = 2012;
    return QStringLiteral("1983-%1 Apple Inc.").arg(year);
}

bool DemoSystem::hasArtFile() const
{
    return m_generation == Generation::ArtFile267 || m_generation == Generation::ArtFile272;
}

int DemoSystem::loginImageEntry() const
{
    switch (m_generation) {
    case Generation::ArtFile267: return 267;
    case Generation::ArtFile272: return 272;
    default: return 0;
    }
}
