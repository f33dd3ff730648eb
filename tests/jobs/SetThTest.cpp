// The install job through the real window on every system generation: a picture dropped on the
// drop target, then a click on SetButton, with the real launcher moving the staged file into
// the demo volume. What lands in the system, the window afterwards, refused and cancelled
// passwords, the fallbacks, and a refused drop whose earlier picture is still shown.

#include "JobWorld.h"

#include "support/DrainEvents.h"
#include "support/TestFiles.h"
#include "support/UriListDrop.h"
#include "support/WindowIdle.h"

#include "app/ArtworkLocations.h"
#include "jobs/JobSteps.h"
#include "jobs/LogoInstall.h"
#include "platform/PictureCodec.h"
#include "platform/PictureModule.h"
#include "platform/RepeatingTimer.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"
#include "ui/RoundRectangle.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Blanks, quotes, a backslash and a dollar sign: none may change what a shell or the launcher
// receives.
const QString kAwkwardFolder = QStringLiteral("my \"new\" pictures \\ $HOME 'x'");

// A picture with a gradient, so a fitting that cut or stretched it would show.
QImage gradient(QSize size, bool alpha)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / size.width(), y * 255 / size.height(), 128,
                                       alpha ? (x + y) % 256 : 255));
    return image;
}

// Writes the picture into the awkward folder under a name given by its exact bytes, which need
// not be valid UTF-8, and drops it on target; the drop's handler has run when this returns.
std::filesystem::path dropPictureNamed(JobWorld& world, QWidget* target, const QByteArray& name, const QByteArray& bytes)
{
    const std::filesystem::path folder(QFile::encodeName(world.scene().scratch(kAwkwardFolder)).toStdString());
    const std::filesystem::path path = folder / name.toStdString();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    out.close();
    if (!out)
        return {};
    const UriListDropResult result = dropUriList(target, fileUri(QByteArray::fromStdString(path.native())) + "\r\n");
    drainEvents();
    waitUntilIdle(&world.window());
    return result.dropAccepted ? path : std::filesystem::path();
}

// As dropPictureNamed, for a name in UTF-8.
QString dropPicture(JobWorld& world, QWidget* target, const QString& name, const QByteArray& bytes)
{
    return QString::fromStdString(dropPictureNamed(world, target, QFile::encodeName(name), bytes).native());
}

// Drops an 800 x 500 JPEG on the login image's drop target; its path, or empty when refused.
QString dropLoginImage(JobWorld& world, const QString& name)
{
    return dropPicture(world, world.window().IWNew(), name, encodedImage(gradient(QSize(800, 500), false), "JPEG"));
}

// A new login image for tab 0, a new logo with alpha for tab 1.
QByteArray newPictureFor(int tab)
{
    return tab == 0 ? encodedImage(gradient(QSize(1600, 1200), false), "JPEG")
                    : encodedImage(gradient(QSize(80, 60), true), "PNG");
}

// Drops the picture on the tab's drop target; its path, or empty when refused.
QString dropNewPicture(JobWorld& world, int tab, const QByteArray& bytes)
{
    MainWin& window = world.window();
    return tab == 0 ? dropPicture(world, window.IWNew(), QStringLiteral("new.jpg"), bytes)
                    : dropPicture(world, window.RoundRectangle2(), QStringLiteral("logo.png"), bytes);
}

// Shows the tab and drops a new picture on its drop target, as most job tests begin: what the
// tab's system file held before, and the dropped file (its path empty when the drop was refused).
struct DroppedOnTab {
    QString system;
    QByteArray before;
    QByteArray bytes;
    QString path;
};

DroppedOnTab dropOnTab(JobWorld& world, int tab)
{
    DroppedOnTab drop{world.systemFile(tab), bytesOf(world.systemFile(tab)), newPictureFor(tab), {}};
    world.showTab(tab);
    drop.path = dropNewPicture(world, tab, drop.bytes);
    return drop;
}

// A picture file made by ImageMagick, for the kinds Qt cannot write (CMYK JPEG, Photoshop);
// empty when it cannot be made here.
QByteArray convertedPicture(const QStringList& arguments, const QString& suffix)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("picture.") + suffix);
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments + QStringList{out});
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
        return {};
    return bytesOf(out);
}

QImage inFormat(QImage image, QImage::Format format)
{
    return image.convertToFormat(format);
}

void checkClosedWindow(MainWin& window)
{
    QVERIFY(!window.StatusText()->isVisible());
    QVERIFY(!window.PWheel()->isVisible());
    QVERIFY(!window.SetButton()->isEnabled());
    QCOMPARE(window.IWNew()->picture(), BuiltinPictures::NoIMG());
}

// The logo install's closing steps ran: the window reset and its staging folder empty.
void checkClosedLogoWindow(JobWorld& world)
{
    MainWin& window = world.window();
    QVERIFY(!window.StatusText()->isVisible());
    QVERIFY(!window.PWheel()->isVisible());
    QVERIFY(!window.SetButton()->isEnabled());
    QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
    QCOMPARE(tree(world.scene().working(QStringLiteral("DefaultLogo__Temp"))), QStringList());
}

// A job that stopped before its step because its staged file was not what it should be: its one
// message, no password asked, the system file as it was.
void checkNothingPrepared(JobWorld& world, const QString& unchanged, const QString& system, const QByteArray& before)
{
    QCOMPARE(world.platform().authorization.calls.size(), 0);
    const QStringList messages = world.platform().dialogs.messages;
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("could not be prepared")));
    QVERIFY(messages.first().contains(unchanged));
    QCOMPARE(bytesOf(system), before);
}

// The job stopped before any password, telling the user to drop the picture again, since the
// file no longer gives the preview shown; the system file is as it was.
void checkRefusedAsNotShown(JobWorld& world, const QString& system, const QByteArray& before)
{
    QCOMPARE(world.platform().authorization.calls.size(), 0);
    QCOMPARE(world.platform().dialogs.messages.size(), 1);
    QVERIFY(world.platform().dialogs.messages.first().contains(QStringLiteral("drop the picture again")));
    QCOMPARE(bytesOf(system), before);
}

// The staged file and the step's destination as the log spells them.
QStringList imageStep(const JobWorld& world)
{
    const Generation& g = world.generation();
    const Scene& s = world.scene();
    if (g.usesArtFile())
        return {world.privileged("/bin/mv", s.working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin")),
                                     world.systemFile(0))};
    return {world.privileged("/bin/mv", s.working(QStringLiteral("DefaultDesktop__Temp/") + fileName(g.image)),
                                 folderOf(world.systemFile(0)))};
}

// Everything one image install does, in order, with the step's own lines in the middle. On the
// art-file systems the entries are written 200 ms apart, the repack runs 200 ms after them and
// 1000 ms before the move, and the preview copies and unpacks the art file anew.
QStringList imageSteps(const JobWorld& world, const QStringList& step, bool succeeded)
{
    const bool artFile = world.generation().usesArtFile();
    QStringList steps{"pause 200"};
    if (artFile)
        steps << "pause 200" << "pause 200" << world.repackStep() << "pause 1000";
    else
        steps << "pause 200" << "pause 200";
    steps << step;
    if (succeeded)
        steps << (artFile ? "pause 1000" : "pause 800");
    steps << "pause 200";
    if (artFile)
        steps << world.imagePreviewSteps();
    return steps;
}

// The current-image preview drawn once more from the system's file, as the window draws it.
Picture redrawnImagePreview(JobWorld& world)
{
    MainWin& window = world.window();
    if (!window.startJob([](MainWin& w) -> QCoro::Task<> { co_await w.session().drawCurrentImage(w); })
        || !waitUntilIdle(&window))
        return {};
    return window.IWCur()->picture();
}

// A folder (the volume's root, or the home) moved onto a small tmpfs mounted over it and filled
// up, so that anything writing into it fails with no space left. Needs root; unmounted again at
// the end.
class FullFolder {
public:
    explicit FullFolder(const QString& root) : m_root(root)
    {
        if (::geteuid() != 0) {
            m_reason = "mounting a small file system needs root";
            return;
        }
        const QString copy = m_copy.filePath(QStringLiteral("folder"));
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), root, copy}) != 0) {
            m_reason = "the folder could not be copied aside";
            return;
        }
        QProcess du;
        du.start(QStringLiteral("du"), {QStringLiteral("-sk"), copy});
        du.waitForFinished();
        const qint64 kib = du.readAllStandardOutput().split('\t').value(0).toLongLong();
        const QByteArray options = "size=" + QByteArray::number(kib + 512) + "k";
        if (kib <= 0 || ::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QByteArray("tmpfs could not be mounted: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), copy + QStringLiteral("/."), root}) != 0) {
            m_reason = "the folder could not be copied back";
            return;
        }
        QFile filler(root + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        m_valid = true;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }
    bool isValid() const { return m_valid; }
    QByteArray reason() const { return m_reason; }

private:
    QString m_root;
    QTemporaryDir m_copy;
    bool m_mounted = false;
    bool m_valid = false;
    QByteArray m_reason = "the folder could not be filled";
};

// The real codec, counting the reads of one file, told by the path its descriptor names.
class CountingCodec : public PictureCodec {
public:
    CountingCodec(const PictureCodec& real, std::filesystem::path watched) : m_real(real), m_watched(std::move(watched)) {}
    void initialise() const override { m_real.initialise(); }
    void warmUp() const override { m_real.warmUp(); }
    OpenedPicture open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const override
    {
        if (isWatched("/proc/self/fd/" + std::to_string(fd)))
            ++reads;
        return m_real.open(fd, plan, photoshop);
    }
    // A JPEG that the program decoded itself comes here as pixels, while its file is still open:
    // the reads here come one at a time, so the watched file is open only while it is read.
    QImage drawDecoded(const DecodedRows& rows, QSize decoded, QSize fullSize,
                       const std::optional<ScaledDraw>& draw) const override
    {
        if (watchedIsOpen())
            ++reads;
        return m_real.drawDecoded(rows, decoded, fullSize, draw);
    }
    bool savePng(const QImage& image, int fd) const override { return m_real.savePng(image, fd); }

    mutable int reads = 0;

private:
    // Whether a descriptor's link in /proc/self/fd leads to the watched file.
    bool isWatched(const std::filesystem::path& link) const
    {
        std::error_code unreadable;
        return std::filesystem::read_symlink(link, unreadable) == m_watched;
    }
    bool watchedIsOpen() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
            if (isWatched(entry.path()))
                return true;
        return false;
    }

    const PictureCodec& m_real;
    std::filesystem::path m_watched;
};

// Puts a counting codec in place of the linked one for as long as it lives.
class CountedReads {
public:
    explicit CountedReads(const std::filesystem::path& watched)
        : m_real(PictureModule::codec()), m_counting(*m_real, watched)
    {
        PictureModule::link(&m_counting);
    }
    ~CountedReads() { PictureModule::link(m_real); }
    int reads() const { return m_counting.reads; }

private:
    const PictureCodec* m_real;
    CountingCodec m_counting;
};

// The real codec, whose reads wait until the test lets them go, so that a drop can be caught
// while its picture is read. Flags, not a lock: once a read has left its wait it no longer
// touches this object, which may then go.
class HoldingCodec : public PictureCodec {
public:
    explicit HoldingCodec(const PictureCodec& real) : m_real(real) {}
    void initialise() const override { m_real.initialise(); }
    void warmUp() const override { m_real.warmUp(); }
    OpenedPicture open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const override
    {
        const PictureCodec& real = m_real;
        hold();
        return real.open(fd, plan, photoshop);
    }
    QImage drawDecoded(const DecodedRows& rows, QSize decoded, QSize fullSize,
                       const std::optional<ScaledDraw>& draw) const override
    {
        const PictureCodec& real = m_real;
        hold();
        return real.drawDecoded(rows, decoded, fullSize, draw);
    }
    bool savePng(const QImage& image, int fd) const override { return m_real.savePng(image, fd); }

    bool isReading() const { return m_reading; }
    bool isHolding() const { return m_holding; }
    void release() const { m_released = true; }

private:
    void hold() const
    {
        m_holding = true;
        m_reading = true;
        while (!m_released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_holding = false;
    }

    const PictureCodec& m_real;
    mutable std::atomic<bool> m_reading = false;
    mutable std::atomic<bool> m_holding = false;
    mutable std::atomic<bool> m_released = false;
};

// Puts a holding codec in place of the linked one for as long as it lives; its reads are let go
// at the end at the latest, and it goes only once none is held.
class HeldReads {
public:
    explicit HeldReads(const PictureCodec* real) : m_real(real), m_holding(*real) { PictureModule::link(&m_holding); }
    ~HeldReads()
    {
        m_holding.release();
        PictureModule::link(m_real);
        // A let-go read leaves its wait within a millisecond; no event needs to run for it.
        while (m_holding.isHolding())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool isReading() const { return m_holding.isReading(); }
    void release() const { m_holding.release(); }

private:
    const PictureCodec* m_real;
    HoldingCodec m_holding;
};

} // namespace

class SetThTest : public QObject {
    Q_OBJECT

private slots:
    void anImageIsInstalledAsTheSystemExpects_data()
    {
        addVersionColumn();
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("name");
        for (const QString& version : kVersions)
            QTest::newRow(qPrintable(version)) << version << QByteArray("JPEG") << QByteArray("new login.jpg");
        QTest::newRow("10.5 PNG") << QStringLiteral("10.5") << QByteArray("PNG") << QByteArray("new login.png");
        QTest::newRow("10.6 PNG") << QStringLiteral("10.6") << QByteArray("PNG") << QByteArray("new login.png");
        // The copy into the staging folder keeps these bytes; it must be found by them again.
        QTest::newRow("10.5 name not UTF-8") << QStringLiteral("10.5") << QByteArray("JPEG") << QByteArray("caf\xe9.jpg");
        QTest::newRow("10.6 name not UTF-8") << QStringLiteral("10.6") << QByteArray("JPEG") << QByteArray("caf\xe9.jpg");
    }
    void anImageIsInstalledAsTheSystemExpects()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, name);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const Generation& g = world.generation();
        const QString system = world.systemFile(0);
        const QByteArray dropped = encodedImage(gradient(QSize(1920, 1200), false), format.constData());
        const std::filesystem::path path = dropPictureNamed(world, window.IWNew(), name, dropped);
        QVERIFY(!path.empty());
        QVERIFY(window.SetButton()->isEnabled());
        const Unpacked before(world.scene().system(kArtFile));
        const Picture shownBefore = window.IWCur()->picture();
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        QCOMPARE(world.steps(), imageSteps(world, imageStep(world), true));
        checkClosedWindow(window);
        // The dropped file is only ever read.
        QCOMPARE(QByteArray::fromStdString(bytesOf(path)), dropped);

        const QByteArray installed = bytesOf(system);
        if (g.code == 105 || g.code == 106) {
            QCOMPARE(installed, dropped);
        } else if (g.code == 107) {
            QVERIFY(installed.startsWith("\x89PNG"));
            QCOMPARE(QImage::fromData(installed, "PNG").size(), QSize(1440, 900));
        } else {
            const Unpacked after(system);
            QVERIFY(before.isValid() && after.isValid());
            QCOMPARE(after.names(), before.names());
            const QString prefix = g.previewEntry.left(g.previewEntry.indexOf(u'-'));
            const QString first = prefix + QStringLiteral("-1.png");
            const QString second = prefix + QStringLiteral("-2.png");
            for (const QString& entry : after.names()) {
                const bool changed = entry == first || entry == second;
                QCOMPARE(bytesOf(after.path(entry)) == bytesOf(before.path(entry)), !changed);
            }
            QCOMPARE(bytesOf(after.path(first)), bytesOf(after.path(second)));
            QVERIFY(bytesOf(after.path(first)).startsWith("\xff\xd8\xff"));
            QCOMPARE(QImage::fromData(bytesOf(after.path(first)), "JPEG").size(), QSize(1440, 900));
        }
        // Nothing staged is left, and the preview shows what was installed: the system's file
        // drawn again gives the same pixels, which differ from the earlier image's.
        QVERIFY(!QFile::exists(world.scene().working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin"))));
        const Picture shown = window.IWCur()->picture();
        QVERIFY(shown && shownBefore);
        QVERIFY(*shown != *shownBefore);
        const Picture redrawn = redrawnImagePreview(world);
        QVERIFY(redrawn && redrawn != shown);
        QCOMPARE(*redrawn, *shown);
    }

    void aLogoIsInstalledAsPngWithItsAlpha_data()
    {
        addVersionRows();
    }
    void aLogoIsInstalledAsPngWithItsAlpha()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        world.showTab(1);
        const QByteArray dropped = encodedImage(gradient(QSize(80, 60), true), "PNG");
        QVERIFY(!dropPicture(world, window.RoundRectangle2(), QStringLiteral("logo $1.png"), dropped).isEmpty());
        QVERIFY(window.SetButton()->isEnabled());
        const Picture logo = window.MyLogo;
        QVERIFY(logo);
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.steps(), (QStringList{"pause 500", world.privileged("/bin/mv", world.stagedLogo(), system), "pause 1000"}));
        const QByteArray installed = bytesOf(system);
        QVERIFY(installed.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(installed, "PNG").convertToFormat(QImage::Format_ARGB32);
        const QImage expected = logo->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), expected.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), qAlpha(expected.pixel(x, y)));
        checkClosedLogoWindow(world);
    }

    // Every kind of logo the drop takes, with and without alpha, reduced or not, on every system:
    // the installed file is a PNG of exactly the logo the window prepared (MyLogo), pixel for
    // pixel. Pictures whose rows are not whole 32-bit words without alpha (90 x 60 RGB) once came
    // out as an empty file that ended every later start of the program.
    void aLogoOfEveryKindIsInstalled_data()
    {
        addVersionColumn();
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("dropped");
        QTest::addColumn<QSize>("logoSize");
        QTest::addColumn<bool>("alpha");
        const QSize big(150, 100);
        const QSize reduced(90, 60);
        // The picture of the report: convert -size 120x120 xc:navy x.jpg
        QImage navy(120, 120, QImage::Format_RGB32);
        navy.fill(QColor(0, 0, 128));
        struct Kind {
            const char* label;
            QByteArray name;
            QByteArray bytes;
            QSize logoSize;
            bool alpha;
        };
        const QList<Kind> kinds{
            {"alpha PNG", "logo.png", encodedImage(gradient(big, true), "PNG"), reduced, true},
            {"PNG without alpha", "logo.png", encodedImage(inFormat(gradient(big, false), QImage::Format_RGB32), "PNG"), reduced, false},
            {"small PNG without alpha", "logo.png", encodedImage(inFormat(gradient(QSize(45, 30), false), QImage::Format_RGB32), "PNG"),
             QSize(45, 30), false},
            {"JPEG", "logo.jpg", encodedImage(navy, "JPEG"), QSize(90, 90), false},
            {"gray PNG", "logo.png", encodedImage(inFormat(gradient(big, false), QImage::Format_Grayscale8), "PNG"), reduced, false},
            {"16-bit PNG", "logo.png", encodedImage(inFormat(gradient(big, true), QImage::Format_RGBA64), "PNG"), reduced, true},
            {"CMYK JPEG", "logo.jpg",
             convertedPicture({QStringLiteral("-size"), QStringLiteral("150x100"), QStringLiteral("gradient:navy-orange"),
                               QStringLiteral("-colorspace"), QStringLiteral("CMYK")},
                              QStringLiteral("jpg")),
             reduced, false},
            {"TIFF", "logo.tif", encodedImage(inFormat(gradient(big, false), QImage::Format_RGB32), "TIFF"), reduced, false},
            {"TIFF with alpha", "logo.tif", encodedImage(gradient(QSize(45, 30), true), "TIFF"), QSize(45, 30), true},
            {"Photoshop", "logo.psd",
             convertedPicture({QStringLiteral("-size"), QStringLiteral("150x100"), QStringLiteral("gradient:navy-orange")},
                              QStringLiteral("psd")),
             reduced, false},
            {"Photoshop with alpha", "logo.psd",
             convertedPicture({QStringLiteral("-size"), QStringLiteral("150x100"), QStringLiteral("gradient:navy-none")},
                              QStringLiteral("psd")),
             reduced, true},
        };
        for (const QString& version : kVersions) {
            for (const Kind& kind : kinds) {
                QTest::newRow(qPrintable(version + u' ' + QLatin1String(kind.label)))
                    << version << kind.name << kind.bytes << kind.logoSize << kind.alpha;
            }
        }
        // The logo is read from the exact bytes of its name, which need not be valid UTF-8.
        for (const QString& version : {QStringLiteral("10.5"), QStringLiteral("10.6")}) {
            QTest::newRow(qPrintable(version + QStringLiteral(" name not UTF-8")))
                << version << QByteArray("caf\xe9.png") << kinds.first().bytes << reduced << true;
        }
    }
    void aLogoOfEveryKindIsInstalled()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, dropped);
        QFETCH(QSize, logoSize);
        QFETCH(bool, alpha);
        if (dropped.isEmpty())
            QSKIP("ImageMagick's convert cannot make this kind of picture here");
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        world.showTab(1);
        QVERIFY(!dropPictureNamed(world, window.RoundRectangle2(), name, dropped).empty());
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        const Picture logo = window.MyLogo;
        QVERIFY(logo);
        QCOMPARE(logo->size(), logoSize);
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        QCOMPARE(world.steps(), (QStringList{"pause 500", world.privileged("/bin/mv", world.stagedLogo(), system), "pause 1000"}));
        const QByteArray installed = bytesOf(system);
        QVERIFY(installed.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(installed, "PNG");
        QCOMPARE(image.hasAlphaChannel(), alpha);
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), logo->convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(tree(world.scene().working(QStringLiteral("DefaultLogo__Temp"))), QStringList());
    }

    // A writer that cannot put the staged logo in place stops the job with its message before
    // any password; nothing reaches the system, and the window closes as after a cancel.
    void aLogoThatCannotBeStagedAsksForNoPassword_data()
    {
        addVersionRows();
    }
    void aLogoThatCannotBeStagedAsksForNoPassword()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        world.showTab(1);
        QVERIFY(!dropPicture(world, window.RoundRectangle2(), QStringLiteral("logo.png"),
                             encodedImage(gradient(QSize(80, 60), true), "PNG")).isEmpty());
        // A folder that is not empty under the staged name: no file can be renamed over it.
        QVERIFY(QDir().mkpath(world.stagedLogo() + QStringLiteral("/in the way")));
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        checkNothingPrepared(world, QStringLiteral("login logo is unchanged"), system, before);
        checkClosedLogoWindow(world);
    }

    // The move itself fails: one message with its cause, the system file as it was, and the
    // window as before the job, ready for another try.
    void aFailedMoveKeepsTheWindowAsBefore_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        for (const QString& version : {QStringLiteral("10.6"), QStringLiteral("10.7"), QStringLiteral("10.8")})
            QTest::newRow(qPrintable(version + QStringLiteral(" image"))) << version << 0;
        QTest::newRow("10.8 logo") << QStringLiteral("10.8") << 1;
    }
    void aFailedMoveKeepsTheWindowAsBefore()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const DroppedOnTab drop = dropOnTab(world, tab);
        QVERIFY(!drop.path.isEmpty());
        const Picture shown = tab == 0 ? window.IWNew()->picture() : window.LogoNew()->backdrop();
        // The art file's entries as unpacked at the start, which the preview and the next install read.
        const QString unpacked = world.scene().working(QStringLiteral("DefaultDesktop__Temp/files"));
        const QStringList entriesBefore = digest(unpacked);
        FullFolder full(world.scene().root());
        if (!full.isValid())
            QSKIP(full.reason().constData());

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().dialogs.messages,
                 QStringList{"The login artwork could not be replaced.\n\nThere is no space left on the volume.\n\n"
                             "The system file is unchanged."});
        QCOMPARE(bytesOf(drop.system), drop.before);
        QCOMPARE(bytesOf(drop.path), drop.bytes);
        QVERIFY(!window.StatusText()->isVisible());
        QVERIFY(!window.PWheel()->isVisible());
        QVERIFY(window.SetButton()->isEnabled());
        if (tab == 0)
            QCOMPARE(window.IWNew()->picture(), shown);
        else
            QCOMPARE(window.LogoNew()->backdrop(), shown);
        QVERIFY(shown != BuiltinPictures::NoIMG() && shown != BuiltinPictures::NoLG());
        // Nothing half-written was left in the system's folder.
        QCOMPARE(QDir(folderOf(drop.system)).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".sceneva-")), QStringList());
        QCOMPARE(digest(unpacked), entriesBefore);
    }

    // The system file holds bytes the working folder does not keep (an update's, say), and the
    // history cannot be written: the job says so, asks for no password and replaces nothing.
    void aReplaceWhoseBytesCannotBeKeptNeverRuns_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::newRow("10.6 image") << QStringLiteral("10.6") << 0;
        QTest::newRow("10.7 image") << QStringLiteral("10.7") << 0;
        QTest::newRow("10.5 logo") << QStringLiteral("10.5") << 1;
        QTest::newRow("10.8 logo") << QStringLiteral("10.8") << 1;
    }
    void aReplaceWhoseBytesCannotBeKeptNeverRuns()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(tab);
        const QByteArray changed = encodedImage(gradient(tab == 0 ? QSize(320, 200) : QSize(40, 30), false), "PNG");
        QVERIFY(writeFile(system, changed));
        const QString history = world.scene().home() + QStringLiteral("/Library/com.dravik.sceneva.history");
        QVERIFY(writeFile(history, "in the history's place"));
        world.showTab(tab);
        QVERIFY(!dropNewPicture(world, tab, newPictureFor(tab)).isEmpty());
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        QCOMPARE(world.platform().dialogs.messages.size(), 1);
        QVERIFY2(world.platform().dialogs.messages.first().contains(QStringLiteral("could not be kept")),
                 qPrintable(world.platform().dialogs.messages.first()));
        QCOMPARE(bytesOf(system), changed);
        QCOMPARE(bytesOf(history), QByteArray("in the history's place"));
        QVERIFY(!window.PWheel()->isVisible());
    }

    // A click on SetButton while a second drop is still being read waits for the read, with
    // the wheel shown, and then installs the picture that drop gave.
    void aClickDuringADropsReadRunsAfterIt()
    {
        JobWorld world(QStringLiteral("10.6"));
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        QVERIFY(!dropLoginImage(world, QStringLiteral("first.jpg")).isEmpty());
        const QByteArray second = encodedImage(gradient(QSize(640, 480), false), "JPEG");
        const QString secondPath = world.scene().scratch(QStringLiteral("second.jpg"));
        QVERIFY(writeFile(secondPath, second));
        world.clearLog();
        // What the window showed during the read is looked at once the read and the job have
        // ended: the window must never go while a read runs.
        bool reading = false;
        bool enabled = false;
        bool wheelShown = false;
        qsizetype startsDuringRead = -1;
        {
            HeldReads held(PictureModule::codec());
            const UriListDropResult dropped = dropUriList(window.IWNew(), fileUri(QFile::encodeName(secondPath)) + "\r\n");
            // The read runs on a worker once the drop's handler has started it.
            const bool started = QTest::qWaitFor([&held] { return held.isReading(); }, 20000);
            reading = dropped.dropAccepted && started;
            enabled = window.SetButton()->isEnabled();
            QTest::mouseClick(window.SetButton(), Qt::LeftButton);
            drainEvents();
            wheelShown = window.PWheel()->isVisible();
            startsDuringRead = world.platform().authorization.calls.size();
            held.release();
        }
        QVERIFY(waitUntilIdle(&window, 20000));
        QVERIFY(reading);
        QVERIFY(enabled);
        QVERIFY(wheelShown);
        QCOMPARE(startsDuringRead, qsizetype(0));
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        QCOMPARE(world.platform().authorization.calls.size(), 1);
        QCOMPARE(bytesOf(world.systemFile(0)), second);
        QVERIFY(!window.PWheel()->isVisible());
    }

    // On 10.5 and 10.6 the dropped file is first copied into the working folder, and every logo
    // is written there. With the home full, that fails: the job says so with the cause and the
    // item, asks for no password, and closes with the system file as it was.
    void aFullHomeIsToldBeforeAnyPassword_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::newRow("10.5 image") << QStringLiteral("10.5") << 0;
        QTest::newRow("10.6 image") << QStringLiteral("10.6") << 0;
        QTest::newRow("10.6 logo") << QStringLiteral("10.6") << 1;
        QTest::newRow("10.8 logo") << QStringLiteral("10.8") << 1;
    }
    void aFullHomeIsToldBeforeAnyPassword()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const DroppedOnTab drop = dropOnTab(world, tab);
        QVERIFY(!drop.path.isEmpty());
        FullFolder full(world.scene().home());
        if (!full.isValid())
            QSKIP(full.reason().constData());
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        checkNothingPrepared(world, tab == 0 ? QStringLiteral("login image is unchanged") : QStringLiteral("login logo is unchanged"),
                             drop.system, drop.before);
        const QString message = world.platform().dialogs.messages.value(0);
        QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
        const QString item = tab == 0 ? world.scene().working(QStringLiteral("DefaultDesktop__Temp")) : world.stagedLogo();
        QVERIFY2(message.contains(item), qPrintable(message));
        QCOMPARE(bytesOf(drop.path), drop.bytes);
        if (tab == 0) {
            checkClosedWindow(window);
            QCOMPARE(tree(world.scene().working(QStringLiteral("DefaultDesktop__Temp"))), QStringList());
        } else {
            checkClosedLogoWindow(world);
        }
    }

    // Both tabs from one table: the image's variants differ by system (only the art-file
    // systems show the error number), the logo's show it on every system. Timer1 is off before
    // the click, as the channel's end of an earlier command leaves it: only the image's closing
    // steps switch it back on.
    void aCancelledOrRefusedPasswordLeavesTheSystemFile_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        for (const QString& version : kVersions) {
            const bool artFile = generationOf(version).usesArtFile();
            for (int tab : {0, 1}) {
                const QString name = version + (tab == 0 ? QStringLiteral(" image") : QStringLiteral(" logo"));
                QTest::newRow(qPrintable(name + QStringLiteral(", cancelled"))) << version << tab << -60006 << QStringList();
                const QStringList refused = tab == 1 || artFile ? QStringList{kUnknownError, kWrongPassword}
                                                                : QStringList{kWrongPassword};
                QTest::newRow(qPrintable(name + QStringLiteral(", wrong password"))) << version << tab << -60005 << refused;
            }
        }
    }
    void aCancelledOrRefusedPasswordLeavesTheSystemFile()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const DroppedOnTab drop = dropOnTab(world, tab);
        QVERIFY(!drop.path.isEmpty());
        QVERIFY(window.SetButton()->isEnabled());
        const Picture logoShown = window.LogoCur()->backdrop();
        window.Timer1()->stop();
        world.clearLog();
        world.platform().authorization.script.push_back(ScriptedStart::refused(status));

        QVERIFY(world.click(window.SetButton()));
        QStringList step;
        if (tab == 0)
            step = imageStep(world);
        else
            step = QStringList{world.privileged("/bin/mv", world.stagedLogo(), drop.system)};
        step << messageSteps(messages);
        QCOMPARE(world.steps(), tab == 0 ? imageSteps(world, step, false) : QStringList{"pause 500"} + step);
        QCOMPARE(world.platform().dialogs.messages, messages);
        QCOMPARE(bytesOf(drop.system), drop.before);
        QCOMPARE(bytesOf(drop.path), drop.bytes);
        QVERIFY(!window.StatusText()->isVisible());
        QVERIFY(!window.PWheel()->isVisible());
        QVERIFY(!window.SetButton()->isEnabled());
        QCOMPARE(window.Timer1()->isActive(), tab == 0);
        if (tab == 0) {
            QCOMPARE(window.IWNew()->picture(), BuiltinPictures::NoIMG());
            QVERIFY(!QFile::exists(world.scene().working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin"))));
            QVERIFY(!QFile::exists(world.scene().working(QStringLiteral("DefaultDesktop__Temp/DefaultDesktop.jpg"))));
        } else {
            QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
            QCOMPARE(tree(world.scene().working(QStringLiteral("DefaultLogo__Temp"))), QStringList());
            // Redrawn from the system's unchanged logo.
            QVERIFY(window.LogoCur()->backdrop() != logoShown);
            QCOMPARE(*window.LogoCur()->backdrop(), *logoShown);
        }
    }

    void aPictureThatVanishedFallsBackWithoutAPassword_data()
    {
        addVersionRows();
    }
    void aPictureThatVanishedFallsBackWithoutAPassword()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(0);
        const QByteArray before = bytesOf(system);
        const QString path = dropLoginImage(world, QStringLiteral("gone.jpg"));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFile::remove(path));
        world.clearLog();
        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        QCOMPARE(bytesOf(system), before);
        checkClosedWindow(window);
    }

    // The fallback has nothing to move, and closes: on 10.5 and 10.6 it switches Timer1 back on
    // (off before the click, as the end of an earlier command leaves it), elsewhere not.
    void aLogoInstallWithoutALogoFallsBackWithoutAPassword_data()
    {
        addVersionRows();
    }
    void aLogoInstallWithoutALogoFallsBackWithoutAPassword()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        world.showTab(1);
        // A new logo on show, but no picture behind it.
        window.LogoNew()->setBackdrop(makePicture(QImage(90, 90, QImage::Format_ARGB32)));
        window.MyLogo = {};
        window.SetButton()->setEnabled(true);
        window.Timer1()->stop();
        world.clearLog();
        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        QCOMPARE(bytesOf(system), before);
        QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
        QVERIFY(!window.PWheel()->isVisible());
        QVERIFY(!window.SetButton()->isEnabled());
        QCOMPARE(window.Timer1()->isActive(), JobSteps::usesTiffLogo(world.generation().code));
    }

    // The logo fallback's own move, which the install and the no-logo job share. From the window
    // it is never reached with a file to move: the body's step has moved or deleted the staged
    // logo, or the fallback meets the body's missing object again. So the fallback is run here
    // on its own, with a staged logo in place and the password refused: on 10.5 and 10.6 only
    // "Wrong password." and Timer1 back on, elsewhere the error number first and Timer1 left off.
    void theLogoFallbackRetriesTheMoveAsItsBranchSays_data()
    {
        addVersionRows();
    }
    void theLogoFallbackRetriesTheMoveAsItsBranchSays()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const bool tiffLogo = JobSteps::usesTiffLogo(world.generation().code);
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        world.showTab(1);
        QVERIFY(writeFile(world.stagedLogo(), encodedImage(gradient(QSize(80, 60), true), "PNG")));
        window.Timer1()->stop();
        world.clearLog();
        world.platform().authorization.script.push_back(ScriptedStart::refused(-60005));
        const FileHandle staged(QFile::encodeName(world.stagedLogo()).toStdString());
        QVERIFY(window.startJob([&](MainWin& w) -> QCoro::Task<> {
            // The system file as the jobs name it: inside the volume, so the launcher's path is the volume's own.
            StepPlan plan{staged, ArtworkLocations(world.platform().system, w.SysVer).logoFile(), staged};
            JobOutcome outcome;
            co_await LogoInstall::fallback(w.session(), w, plan, outcome);
        }));
        QVERIFY(waitUntilIdle(&window));
        const QStringList messages = tiffLogo ? QStringList{kWrongPassword} : QStringList{kUnknownError, kWrongPassword};
        QCOMPARE(world.steps(), QStringList{world.privileged("/bin/mv", world.stagedLogo(), system)} + messageSteps(messages));
        QCOMPARE(bytesOf(system), before);
        QVERIFY(!QFile::exists(world.stagedLogo()));
        QCOMPARE(window.Timer1()->isActive(), tiffLogo);
        QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
        QVERIFY(!window.PWheel()->isVisible());
    }

    // A fallback whose file is there but whose replace cannot be kept first says that, not that a
    // file has gone: it ran nothing for the first reason, and the person must make room.
    void aFallbackThatCannotKeepTheReplacedFileSaysSo_data()
    {
        addVersionRows();
    }
    void aFallbackThatCannotKeepTheReplacedFileSaysSo()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        QVERIFY(writeFile(system, encodedImage(gradient(QSize(40, 30), true), "PNG")));
        const QByteArray before = bytesOf(system);
        const QString history = world.scene().home() + QStringLiteral("/Library/com.dravik.sceneva.history");
        QVERIFY(writeFile(history, "in the history's place"));
        world.showTab(1);
        QVERIFY(writeFile(world.stagedLogo(), encodedImage(gradient(QSize(80, 60), true), "PNG")));
        world.clearLog();
        const FileHandle staged(QFile::encodeName(world.stagedLogo()).toStdString());
        JobOutcome outcome;
        QVERIFY(window.startJob([&](MainWin& w) -> QCoro::Task<> {
            StepPlan plan{staged, ArtworkLocations(world.platform().system, w.SysVer).logoFile(), staged};
            co_await LogoInstall::fallback(w.session(), w, plan, outcome);
        }));
        QVERIFY(waitUntilIdle(&window));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        QCOMPARE(int(outcome.kind), int(JobOutcome::Kind::NotPrepared));
        QCOMPARE(outcome.cause, JobSteps::kNotKept);
        QCOMPARE(bytesOf(system), before);
    }

    // A staged file that this run did not write is never moved: not when the fitting had no
    // folder to write into, and not a repacked art file an earlier run left behind. The user is
    // told; no password is asked; the window closes as after an install.
    void aStagedFileThisRunDidNotWriteIsNeverMoved_data()
    {
        addVersionColumn();
        QTest::addColumn<QString>("removed"); // below the working folder
        QTest::addColumn<bool>("leftover");   // a repacked art file from an earlier run
        QTest::newRow("10.7, staging folder gone") << "10.7" << "DefaultDesktop__Temp" << false;
        for (const char* version : {"10.7.4", "10.8"}) {
            QTest::addRow("%s, entries folder gone", version) << version << "DefaultDesktop__Temp/files" << false;
            QTest::addRow("%s, entries folder gone, earlier repack left", version)
                << version << "DefaultDesktop__Temp/files" << true;
        }
    }
    void aStagedFileThisRunDidNotWriteIsNeverMoved()
    {
        QFETCH(QString, version);
        QFETCH(QString, removed);
        QFETCH(bool, leftover);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(0);
        const QByteArray before = bytesOf(system);
        const QString path = dropLoginImage(world, QStringLiteral("new.jpg"));
        QVERIFY(!path.isEmpty());
        const QByteArray dropped = bytesOf(path);
        QVERIFY(QDir(world.scene().working(removed)).removeRecursively());
        if (leftover)
            QVERIFY(writeFile(world.scene().working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin")),
                              "an art file repacked by an earlier run"));
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        const QStringList messages = world.platform().dialogs.messages;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("could not be prepared")), qPrintable(messages.first()));
        QCOMPARE(bytesOf(system), before);
        QCOMPARE(bytesOf(path), dropped);
        checkClosedWindow(window);
        QVERIFY(!QFile::exists(world.scene().working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin"))));
    }

    // After a refused drop Pfad names the unreadable file while the preview still shows the
    // earlier picture; installing the unreadable bytes is what must never happen.
    void onlyThePictureThePreviewShowsIsInstalled_data()
    {
        addVersionRows();
    }
    void onlyThePictureThePreviewShowsIsInstalled()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(0);
        const QByteArray before = bytesOf(system);
        QVERIFY(!dropLoginImage(world, QStringLiteral("good.jpg")).isEmpty());
        const Picture shown = window.IWNew()->picture();
        dropPicture(world, window.IWNew(), QStringLiteral("broken.jpg"), QByteArray("\xff\xd8\xff not really"));
        QCOMPARE(world.platform().dialogs.messages.size(), 1); // ERR#601
        QCOMPARE(window.IWNew()->picture(), shown);
        QVERIFY(window.SetButton()->isEnabled());
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        checkRefusedAsNotShown(world, system, before);
        checkClosedWindow(window);
    }

    // The install reads the dropped file again only where it could have changed since its drop.
    // A file left alone since long before it was dropped is not read to be checked; one written
    // again is, and is installed when it still reads as the preview shows it, and refused when it
    // does not. A file written just before its drop is always checked, since a change in the same
    // tick of its file system's clock would leave its times as they were.
    void theDroppedFileIsCheckedAgainOnlyWhereItMayHaveChanged_data()
    {
        addVersionColumn();
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("installed");
        for (const QString& version : {QStringLiteral("10.5"), QStringLiteral("10.7"), QStringLiteral("10.8")}) {
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(version + u' ' + QLatin1String(name))) << version; };
            row("left alone") << true << "nothing" << false << true;
            row("written again, same bytes") << true << "same" << true << true;
            row("written again, other picture") << true << "other" << true << false;
            row("written just before its drop") << false << "nothing" << true << true;
        }
    }
    void theDroppedFileIsCheckedAgainOnlyWhereItMayHaveChanged()
    {
        QFETCH(QString, version);
        QFETCH(bool, settled);
        QFETCH(QString, after);
        QFETCH(bool, checked);
        QFETCH(bool, installed);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(0);
        const QByteArray before = bytesOf(system);
        if (settled)
            world.platform().system.secondsAhead = 60;
        const QString path = dropLoginImage(world, QStringLiteral("new.jpg"));
        QVERIFY(!path.isEmpty());
        const QByteArray dropped = bytesOf(path);
        if (after == u"same")
            QVERIFY(writeFile(path, dropped));
        else if (after == u"other")
            QVERIFY(writeFile(path, encodedImage(gradient(QSize(500, 800), false), "JPEG")));
        // Reads by the fitting come after the check; only 10.5 takes the file's bytes unread.
        const int fittingReads = world.generation().version == u"10.5" ? 0 : 1;
        const CountedReads counted(path.toStdString());

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(counted.reads(), (checked ? 1 : 0) + (installed ? fittingReads : 0));
        if (installed) {
            QCOMPARE(world.platform().authorization.calls.size(), 1);
            QVERIFY(bytesOf(system) != before);
        } else {
            checkRefusedAsNotShown(world, system, before);
        }
    }

    // A staged login image that is not what the new picture makes is never moved: the fitting
    // cannot write its file (a folder is in the way), or a stand-in for the art-file tool packs
    // something else. The job stops with its message before any password, instead of ending as
    // if it had installed.
    void aLoginImageNotPreparedAsksForNoPassword_data()
    {
        addVersionColumn();
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QByteArray>("repack");
        QTest::addColumn<QString>("cause"); // what the message must name, where a cause is known
        const QString fitted = QStringLiteral("The fitted picture could not be written into ");
        QTest::newRow("10.7 texture not written")
            << QStringLiteral("10.7") << QStringLiteral("DefaultDesktop__Temp/NSTexturedFullScreenBackgroundColor.png") << QByteArray()
            << fitted + QStringLiteral("%1/DefaultDesktop__Temp.");
        QTest::newRow("10.7.4 entry not written") << QStringLiteral("10.7.4") << QStringLiteral("DefaultDesktop__Temp/files/267-2.png")
                                                  << QByteArray() << fitted + QStringLiteral("%1/DefaultDesktop__Temp/files.");
        QTest::newRow("10.8 entry not written") << QStringLiteral("10.8") << QStringLiteral("DefaultDesktop__Temp/files/272-1.png")
                                                << QByteArray() << fitted + QStringLiteral("%1/DefaultDesktop__Temp/files.");
        const QString wrote = QStringLiteral("The repacked art file does not hold the new picture whole.");
        for (const QString& version : {QStringLiteral("10.7.4"), QStringLiteral("10.8")}) {
            QTest::newRow(qPrintable(version + QStringLiteral(" not an art file")))
                << version << QString() << QByteArray("printf 'not an art file' >\"$3\"") << wrote;
            QTest::newRow(qPrintable(version + QStringLiteral(" an art file without the entries")))
                << version << QString() << QByteArray("empty=$(mktemp -d) && \"$0.real\" -e \"$empty\" \"$3\"") << wrote;
            QTest::newRow(qPrintable(version + QStringLiteral(" the system's art file as it was")))
                << version << QString() << QByteArray("cp \"$(dirname \"$2\")/SArtFile.bin\" \"$3\"") << wrote;
            // The entries cut short before they are packed: the art file holds them as they are,
            // and only their decode tells that they are not whole. The two entries are one
            // picture; one that differs from the other is decoded on its own.
            const QByteArray entry = version == u"10.8" ? "272" : "267";
            const QByteArray cut = "head -c 2000 \"$2/" + entry + "-%1.png\" >\"$2/cut\" && mv \"$2/cut\" \"$2/" + entry + "-%1.png\"";
            const QByteArray pack = " && \"$0.real\" -e \"$2\" \"$3\"";
            QTest::newRow(qPrintable(version + QStringLiteral(" the second entry cut short")))
                << version << QString() << QByteArray(cut).replace("%1", "2") + pack << wrote;
            QTest::newRow(qPrintable(version + QStringLiteral(" both entries cut short alike")))
                << version << QString() << QByteArray(cut).replace("%1", "1") + " && " + QByteArray(cut).replace("%1", "2") + pack
                << wrote;
            QTest::newRow(qPrintable(version + QStringLiteral(" the tool fails")))
                << version << QString() << QByteArray("echo 'BalloonHelp: cannot write the art file: No space left on device' >&2; exit 74")
                << QStringLiteral("The art-file tool could not pack the new art file: BalloonHelp: cannot write the art file: "
                                  "No space left on device (exit status 74).");
            QTest::newRow(qPrintable(version + QStringLiteral(" the tool exits 0 without writing")))
                << version << QString() << QByteArray("exit 0") << QStringLiteral("The art-file tool could not pack the new art file: it ended without error but wrote no ");
        }
    }
    void aLoginImageNotPreparedAsksForNoPassword()
    {
        QFETCH(QString, version);
        QFETCH(QString, blocked);
        QFETCH(QByteArray, repack);
        QFETCH(QString, cause);
        JobWorld world(version, !repack.isEmpty());
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(0);
        const QByteArray before = bytesOf(system);
        QVERIFY(!dropLoginImage(world, QStringLiteral("new.jpg")).isEmpty());
        if (!blocked.isEmpty()) {
            // A folder that is not empty under the name the fitting writes: no file can replace it.
            const QString target = world.scene().working(blocked);
            QVERIFY(QFile::remove(target) || !QFile::exists(target));
            QVERIFY(QDir().mkpath(target + QStringLiteral("/in the way")));
        } else {
            const QString tool = world.ownResources() + QStringLiteral("/BalloonHelp");
            QVERIFY(QFile::rename(tool, tool + QStringLiteral(".real")));
            QVERIFY(writeFile(tool, "#!/bin/sh\nif [ \"$1\" = -e ]; then " + repack + "; exit; fi\nexec \"$0.real\" \"$@\"\n"));
            QVERIFY(QFile::setPermissions(tool, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner));
        }
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        checkNothingPrepared(world, QStringLiteral("login image is unchanged"), system, before);
        if (cause.contains(u'%'))
            cause = cause.arg(world.scene().working());
        QVERIFY2(world.platform().dialogs.messages.value(0).contains(cause), qPrintable(world.platform().dialogs.messages.value(0)));
        checkClosedWindow(window);
        QVERIFY(!QFile::exists(world.scene().working(QStringLiteral("DefaultDesktop__Temp/SArtFile_.bin"))));
    }

    // The preview's unpack by a stand-in art-file tool that fails, exits 0 without writing, or
    // leaves the entry out: the problem number stays, with the cause beside it, and the program
    // quits as at start.
    void aFailedUnpackKeepsItsProblemNumberWithTheCause_data()
    {
        addVersionColumn();
        QTest::addColumn<QByteArray>("unpack");
        QTest::addColumn<QString>("message");
        const QString problem = QStringLiteral("A problem has occurred. #272/10.8\n\n");
        const QString quit = QStringLiteral("\n\nSceneva must quit now!");
        QTest::newRow("fails") << QStringLiteral("10.8") << QByteArray("echo 'BalloonHelp: bad header' >&2; exit 65")
                               << problem + QStringLiteral("The art-file tool could not unpack the system art file: BalloonHelp: bad header (exit status 65).") + quit;
        QTest::newRow("writes nothing") << QStringLiteral("10.8") << QByteArray("exit 0")
                                        << problem + QStringLiteral("The art-file tool could not unpack the system art file: it ended without error but wrote no %1.") + quit;
        QTest::newRow("leaves the entry out") << QStringLiteral("10.7.4") << QByteArray("mkdir -p \"$3\"")
                                              << QStringLiteral("A problem has occurred. #267/10.7-4\n\nThe art-file tool unpacked the system art file without its entry 267-2.png.") + quit;
    }
    void aFailedUnpackKeepsItsProblemNumberWithTheCause()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, unpack);
        QFETCH(QString, message);
        JobWorld world(version, true);
        QVERIFY(world.isValid());
        const QString tool = world.ownResources() + QStringLiteral("/BalloonHelp");
        QVERIFY(QFile::rename(tool, tool + QStringLiteral(".real")));
        QVERIFY(writeFile(tool, "#!/bin/sh\nif [ \"$1\" = -d ]; then " + unpack + "; exit; fi\nexec \"$0.real\" \"$@\"\n"));
        QVERIFY(QFile::setPermissions(tool, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner));
        world.clearLog();

        redrawnImagePreview(world);
        const QString expected = message.contains(u'%') ? message.arg(world.scene().working(QStringLiteral("DefaultDesktop__Temp/files"))) : message;
        QCOMPARE(world.platform().dialogs.messages, QStringList{expected});
        // The quit closes the window, whose close sequence runs before the program quits.
        QVERIFY(waitUntilIdle(&world.window()));
        QCOMPARE(world.platform().dialogs.quitRequests, 1);
        QCOMPARE(world.platform().authorization.calls.size(), 0);
    }

    // Without the art-file tool nothing can be repacked: its message, no password, and the
    // closing steps, whose preview cannot unpack either and so ends the program as at start.
    // The tool is looked for first, so its message comes also when the chosen picture has gone.
    void aMissingArtFileToolAsksForNoPassword_data()
    {
        addVersionColumn();
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("pictureGone");
        for (bool gone : {false, true}) {
            const char* suffix = gone ? ", picture gone too" : "";
            QTest::addRow("10.7.4%s", suffix) << QStringLiteral("10.7.4") << QStringLiteral("Issue # 10748")
                                              << QStringLiteral("#267/10.7-4") << gone;
            QTest::addRow("10.8%s", suffix) << QStringLiteral("10.8") << QStringLiteral("Issue # 1080")
                                            << QStringLiteral("#272/10.8") << gone;
        }
    }
    void aMissingArtFileToolAsksForNoPassword()
    {
        QFETCH(QString, version);
        QFETCH(QString, issue);
        QFETCH(QString, problem);
        QFETCH(bool, pictureGone);
        JobWorld world(version, true);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.scene().system(kArtFile);
        const QByteArray before = bytesOf(system);
        const QString path = dropLoginImage(world, QStringLiteral("new.jpg"));
        QVERIFY(!path.isEmpty());
        const QByteArray dropped = bytesOf(path);
        QVERIFY(QFile::remove(world.ownResources() + QStringLiteral("/BalloonHelp")));
        if (pictureGone)
            QVERIFY(QFile::remove(path));
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QVERIFY(waitUntilIdle(&window));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        const QStringList messages = world.platform().dialogs.messages;
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0), issue);
        QVERIFY(messages.at(1).contains(problem));
        QCOMPARE(bytesOf(system), before);
        QVERIFY(!window.SetButton()->isEnabled());
        QCOMPARE(QFile::exists(path), !pictureGone);
        if (!pictureGone)
            QCOMPARE(bytesOf(path), dropped);
    }
};

QTEST_MAIN(SetThTest)
#include "SetThTest.moc"
