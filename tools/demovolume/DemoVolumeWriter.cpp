/*
 * Writes one demo system tree below m_root in a fixed order. It produces the version plist, the
 * JPEG desktop picture and the TIFF logo, adds the LoginUIKit texture and logo when the release
 * has them, and adds the art file when the release has one. Each step resolves its relative path
 * through path(), creates parent folders with makeParent and records its failure in m_error, which
 * ends write. The system's generation decides which file is captioned as the login image.
 */
#include "DemoVolumeWriter.h"

#include "DemoArtFile.h"
#include "DemoPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "app/ArtworkPaths.h"

namespace {
// The program's own table of system files, below the volume's root.
QString systemFile(std::string_view path)
{
    // The shared table's path is converted to a QString, so the demo tree uses the same relative
    // locations as that table.
    return QString::fromStdString(ArtworkPaths::fromRoot(path));
}

// These paths are built once at startup, and each one is joined to the root by path().
const QString kSystemVersion = systemFile(ArtworkPaths::VersionFile);
const QString kDesktopPicture = systemFile(ArtworkPaths::JpegImage);
const QString kClassicLogo = systemFile(ArtworkPaths::TiffLogo);
const QString kLinenTexture = systemFile(ArtworkPaths::TextureImage);
const QString kLoginUiLogo = systemFile(ArtworkPaths::LinenLogo);
const QString kArtFile = systemFile(ArtworkPaths::ArtFile);

// This size is taller than it is wide, so logo() adds its faint caption strip below the emblem.
constexpr QSize kClassicLogoSize(60, 70);
// The preview shows logos smaller than 90×90 centred on grey, which is the case worth showing.
constexpr QSize kLoginUiLogoSize(80, 80);

// toHtmlEscaped turns <, >, & and double quotes into entities, which is what text inside plist
// string elements needs.
QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}
}

// cleanPath drops a trailing slash, so path() does not produce a doubled separator.
DemoVolumeWriter::DemoVolumeWriter(const DemoSystem& system, const QString& root, const QString& balloonHelp)
    : m_system(system), m_root(QDir::cleanPath(root)), m_balloonHelp(balloonHelp)
{
}

bool DemoVolumeWriter::write()
{
    // mkpath also succeeds when the folder already exists, so a rerun into the same root works.
    if (!QDir().mkpath(m_root)) {
        m_error = QStringLiteral("cannot create folder %1").arg(m_root);
        return false;
    }
    // This is a short-circuit chain: the first step that returns false ends the run, with its
    // message left in m_error.
    return writeSystemVersion() && writeDesktopPicture() && writeClassicLogo() && writeLoginUiKit()
           && writeArtFile();
}

bool DemoVolumeWriter::writeSystemVersion()
{
    const QString plist = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>ProductBuildVersion</key>\n\t<string>%1</string>\n"
        "\t<key>ProductCopyright</key>\n\t<string>%2</string>\n"
        "\t<key>ProductName</key>\n\t<string>Mac OS X</string>\n"
        "\t<key>ProductUserVisibleVersion</key>\n\t<string>%3</string>\n"
        "\t<key>ProductVersion</key>\n\t<string>%3</string>\n"
        "</dict>\n"
        "</plist>\n")
        .arg(xmlEscaped(m_system.buildVersion()), xmlEscaped(m_system.copyright()),
             xmlEscaped(m_system.productVersion()));

    const QString file = path(kSystemVersion);
    if (!makeParent(file))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier version file as it was.
    QSaveFile out(file);
    const QByteArray bytes = plist.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

bool DemoVolumeWriter::writeDesktopPicture()
{
    // Before 10.7 this picture is the login window's background; later releases still ship it
    // as the desktop picture, where the program must leave it alone.
    const bool isLoginImage = m_system.generation() == DemoSystem::Generation::Jpeg;
    const QString label = m_system.shortLabel();
    // The two roles use seeds 100 apart, for example 111 and 211 for 10.6, so the login scene and
    // the plain desktop picture are different drawings.
    const QImage image = isLoginImage
                             ? DemoPictures::loginImage(QStringLiteral("Demo login image %1").arg(label),
                                                        QStringLiteral("(DefaultDesktop.jpg)"), 105 + m_system.minor())
                             : DemoPictures::loginImage(QStringLiteral("Demo desktop picture %1").arg(label),
                                                        QStringLiteral("(DefaultDesktop.jpg, not the login image)"),
                                                        205 + m_system.minor());
    return writeImage(kDesktopPicture, image, "jpeg");
}

bool DemoVolumeWriter::writeClassicLogo()
{
    return writeImage(kClassicLogo,
                      DemoPictures::logo(kClassicLogoSize, m_system.shortLabel(), QColor(70, 110, 180)), "tiff");
}

bool DemoVolumeWriter::writeLoginUiKit()
{
    // Releases before 10.7 have no LoginUIKit, so skipping this step counts as success.
    if (!m_system.hasLoginUiKit())
        return true;
    const bool textureIsLoginImage = m_system.generation() == DemoSystem::Generation::Texture;
    const QString caption = textureIsLoginImage
                                ? QStringLiteral("Demo login image %1\n(linen texture)").arg(m_system.shortLabel())
                                : QStringLiteral("Demo linen texture %1\n(not the login image)").arg(m_system.shortLabel());
    // The texture is seeded by the patch level (10.7.2 gives 309), so texture-era and later 10.7
    // releases draw different weaves.
    if (!writeImage(kLinenTexture, DemoPictures::linenTexture(caption, 307 + m_system.patch()), "png"))
        return false;
    return writeImage(kLoginUiLogo,
                      DemoPictures::logo(kLoginUiLogoSize, m_system.shortLabel(), QColor(190, 90, 60)), "png");
}

bool DemoVolumeWriter::writeArtFile()
{
    // Only 10.7.4 and later have an art file; for other releases this step succeeds without
    // writing one.
    if (!m_system.hasArtFile())
        return true;
    const QString file = path(kArtFile);
    // The tool writes straight to this path, so its folder must exist before DemoArtFile runs it.
    if (!makeParent(file))
        return false;
    DemoArtFile artFile(m_system, m_balloonHelp);
    if (!artFile.write(file)) {
        // The art-file writer's message is passed on unchanged.
        m_error = artFile.errorString();
        return false;
    }
    return true;
}

QString DemoVolumeWriter::path(const QString& relative) const
{
    return m_root + u'/' + relative;
}

bool DemoVolumeWriter::makeParent(const QString& file)
{
    // absolutePath gives the folder that holds the file, resolved against the current directory
    // when the root is relative.
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create folder %1").arg(folder);
        return false;
    }
    return true;
}

bool DemoVolumeWriter::writeImage(const QString& relative, const QImage& image, const char* format)
{
    const QString file = path(relative);
    if (!makeParent(file))
        return false;
    // The format is passed explicitly, so the encoder does not depend on the file's suffix.
    QImageWriter writer(file, format);
    if (!writer.write(image)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(file, writer.errorString());
        return false;
    }
    return true;
}
