/*
 * Builds a demo art file in two stages. writeEntries draws files into a temporary folder: the
 * login-image pair, a spread of small pictures with some double-size variants, a strings plist and
 * a few seeded binary blobs. pack then runs the art-file tool with -e on that folder and checks
 * what it left behind. write ties the stages together, so the folder lasts until the tool has
 * finished with it. Any failure stops the sequence and leaves one message in m_error. Pictures and
 * blobs come from fixed seeds, so two runs for the same system give the same entries.
 */
#include "DemoArtFile.h"

#include "DemoPictures.h"
#include "DemoSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// This limit applies separately to starting and to finishing the tool, so one run may wait up to
// twice this long; the timeout message divides it by 1000 to report 60 s.
constexpr int kToolTimeoutMs = 60000;

// Entry numbers of the small pictures. A real art file holds hundreds of control images; a
// few dozen spread over the same range are enough to make a reader skip entries it does not want.
constexpr int kPictureEntries[] = {1, 2, 3, 5, 8, 12, 13, 21, 34, 40, 55, 89, 101, 144, 200, 233, 268, 301};
// Entries that also come in a double-size variant "-2".
constexpr int kDoubleSizeEntries[] = {2, 12, 34, 89, 144, 233, 301};
// These are the non-picture entries, each written as data-N.bin with N taken from this list.
constexpr int kDataEntries[] = {7, 19, 88, 250};

// Only the product version varies between releases: a short 10.8 fills in 10.8.2, because
// productVersion uses the default patch.
QString stringsPlist(const DemoSystem& system)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n"
               "\t<key>Generator</key>\n\t<string>sceneva-demo-volume</string>\n"
               "\t<key>System</key>\n\t<string>%1</string>\n"
               "\t<key>Note</key>\n\t<string>Demo art file: not a picture entry.</string>\n"
               "</dict>\n</plist>\n")
        .arg(system.productVersion());
}

QByteArray seededBytes(int entry, int size)
{
    // Each entry seeds its own generator, so a blob depends only on its entry number and size and
    // is the same on every run.
    QRandomGenerator random(static_cast<quint32>(0x5CE4E0 + entry));
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}
}

DemoArtFile::DemoArtFile(const DemoSystem& system, const QString& balloonHelp)
    : m_system(system), m_balloonHelp(balloonHelp)
{
}

bool DemoArtFile::write(const QString& artFilePath)
{
    // The folder and everything in it are removed when this object goes out of scope at the end of
    // write, which is after pack has run.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder for the art-file entries: %1")
                      .arg(folder.errorString());
        return false;
    }
    // Short-circuit: pack runs only when every entry was written, so the tool is never handed a
    // partial folder.
    return writeEntries(folder.path()) && pack(folder.path(), artFilePath);
}

bool DemoArtFile::writeEntries(const QString& folder)
{
    const QString label = m_system.shortLabel();
    const int login = m_system.loginImageEntry();
    // Two variants of the login entry are written; for entry 267 they are 267-1.png and 267-2.png,
    // drawn with seeds 2671 and 2672, so their pixels differ.
    for (int variant = 1; variant <= 2; ++variant) {
        const QString name = QStringLiteral("%1-%2.png").arg(login).arg(variant);
        const QImage image = DemoPictures::loginImage(
            QStringLiteral("Demo login image %1").arg(label),
            QStringLiteral("(art file entry %1-%2)").arg(login).arg(variant), login * 10 + variant);
        if (!writeImage(folder + u'/' + name, image, "png"))
            return false;
    }

    for (int entry : kPictureEntries) {
        // Sides spread from 16 to 63 pixels: entry 13 gives 16 + 91 % 48 = 16 + 43 = 59.
        const int side = 16 + (entry * 7) % 48;
        const QString name = QStringLiteral("%1-1.png").arg(entry);
        if (!writeImage(folder + u'/' + name,
                        DemoPictures::smallPicture(QSize(side, side), QString::number(entry), entry), "png"))
            return false;
    }
    for (int entry : kDoubleSizeEntries) {
        // Each is twice its -1 picture and uses the same seed: entry 2 has a 30-pixel -1 picture
        // and a 60-pixel -2 picture.
        const int side = 2 * (16 + (entry * 7) % 48);
        const QString name = QStringLiteral("%1-2.png").arg(entry);
        if (!writeImage(folder + u'/' + name,
                        DemoPictures::smallPicture(QSize(side, side), QStringLiteral("%1@2x").arg(entry), entry),
                        "png"))
            return false;
    }

    if (!writeBytes(folder + QStringLiteral("/strings.plist"), stringsPlist(m_system).toUtf8()))
        return false;
    for (int entry : kDataEntries) {
        // Blob size grows with the entry: entry 7 gives 64 + 91 = 155 bytes, and entry 250 gives
        // 3314.
        if (!writeBytes(folder + QStringLiteral("/data-%1.bin").arg(entry), seededBytes(entry, 64 + entry * 13)))
            return false;
    }
    return true;
}

bool DemoArtFile::writeImage(const QString& path, const QImage& image, const char* format)
{
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), writer.errorString());
        return false;
    }
    return true;
}

bool DemoArtFile::writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write also counts as failure; Truncate discards any earlier content of the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool DemoArtFile::pack(const QString& folder, const QString& artFilePath)
{
    // This is checked before anything is deleted, so a missing tool leaves an existing art file
    // untouched.
    if (!QFileInfo(m_balloonHelp).isExecutable()) {
        m_error = QStringLiteral("art-file tool not found or not executable: %1").arg(m_balloonHelp);
        return false;
    }
    // The tool may refuse to replace a file; a stale art file must never survive a failed run.
    if (QFileInfo::exists(artFilePath) && !QFile::remove(artFilePath)) {
        m_error = QStringLiteral("cannot replace %1").arg(artFilePath);
        return false;
    }

    QProcess tool;
    tool.start(m_balloonHelp, {QStringLiteral("-e"), folder, artFilePath});
    if (!tool.waitForStarted(kToolTimeoutMs)) {
        m_error = QStringLiteral("cannot run %1: %2").arg(m_balloonHelp, tool.errorString());
        return false;
    }
    // On timeout the tool is killed and waited for again, so no child process outlives this call.
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        m_error = QStringLiteral("%1 did not finish within %2 s").arg(m_balloonHelp).arg(kToolTimeoutMs / 1000);
        return false;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        // Only the first line of the tool's stderr, trimmed, goes into the message, which keeps
        // the error to one line.
        const QString said = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        m_error = tool.exitStatus() != QProcess::NormalExit
                      ? QStringLiteral("%1 crashed while packing the art file").arg(m_balloonHelp)
                      : QStringLiteral("%1 -e failed with exit status %2: %3")
                            .arg(m_balloonHelp)
                            .arg(tool.exitCode())
                            .arg(said.isEmpty() ? QStringLiteral("(no message)") : said);
        return false;
    }
    // A missing file also reports size 0, so this catches a tool that exits with 0 without writing
    // anything.
    if (QFileInfo(artFilePath).size() <= 0) {
        m_error = QStringLiteral("%1 reported success but wrote no art file at %2").arg(m_balloonHelp, artFilePath);
        return false;
    }
    return true;
}
