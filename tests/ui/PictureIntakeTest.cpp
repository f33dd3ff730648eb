/*
 * Checks how the main window takes in a dropped picture, for the new login image well and the new
 * logo frame. Tests call the window's drop handlers directly and await their tasks, or send real
 * uri-list drag and drop events through dropUriList. They then read the path fields, the preview
 * and logo pictures, the Set button, the status text and the recorded dialog messages. Pictures
 * are written to one temporary folder as solid colours, noise, or broken files made by badFile.
 * The cases cover preview geometry, logo scaling and framing, refusals, reads off the window's
 * thread, overlapping drops, file types by extension, and the order of showing the status line
 * before decoding.
 */
#include "UiFixture.h"

#include "artwork/PreviewGeometry.h"
#include "support/AwaitTask.h"
#include "support/TestFiles.h"
#include "support/UriListDrop.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "ui/RoundRectangle.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blue 200 is far from the frame's grey, and from the zero blue of black, so a blue channel check
// alone tells the picture from its surroundings.
const QRgb kPicture = qRgb(30, 90, 200);
const QRgb kFrame = qRgb(232, 232, 232);

// The message shown for a refused picture, with its error code filled in: ERR#601 for the image
// well and ERR#603 for the logo in the tests below.
QString refusal(const char* number)
{
    return QStringLiteral("There is a problem with the image. %1\nThe image can not be read.\n\nTry another image!")
        .arg(QLatin1String(number));
}

// Any alpha below 255 counts as not opaque, so this tells the preview's uncovered area from the
// picture.
bool opaqueAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 255;
}

} // namespace

class PictureIntakeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the types the file type test reads from pImageJpeg and the others, once for
        // all tests.
        FileTypes::registerTypes();
        // Many threads for the picture library, as on a machine with many cores: that is where
        // a row a reader failed on could go unnoticed.
        qputenv("VIPS_CONCURRENCY", "8");
    }
    void init()
    {
        QVERIFY(m_files.isValid());
        m_fixture = std::make_unique<UiFixture>();
        QVERIFY(m_fixture->isValid());
        m_window = m_fixture->openMainWin();
        QVERIFY(m_window);
    }
    void cleanup() { m_fixture.reset(); }

    void fileTypesAsRegistered()
    {
        QCOMPARE(pImageJpeg->name, QStringLiteral("image/jpeg"));
        QCOMPARE(pImageJpeg->extensions, QStringList({".JPG", ".jpg", ".jfif", ".jpe", ".jpeg"}));
        QCOMPARE(pImageJpeg->macType, QByteArray("JPEG"));
        QCOMPARE(pImagePng->extensions, QStringList({".png", ".PNG"}));
        QCOMPARE(pImagePng->macType, QByteArray("PNGf"));
        QCOMPARE(pImageTif->name, QStringLiteral("image/tif"));
        QCOMPARE(pImageTif->macType, QByteArray("tiff"));
        QCOMPARE(pImagePsd->macType, QByteArray("psd"));
        // None of the registered types has a creator code.
        for (const FileType* type : {pImageJpeg, pImagePng, pImageTif, pImagePsd})
            QVERIFY(type->macCreator.isEmpty());
    }

    // What is drawn where in the 256 x 160 preview.
    void imageDropPreview_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("1920x1200 fills") << QSize(1920, 1200) << QSize(256, 160);
        QTest::newRow("1600x1200 cut below") << QSize(1600, 1200) << QSize(256, 192);
        QTest::newRow("1200x1600 upright at the left") << QSize(1200, 1600) << QSize(192, 256);
        QTest::newRow("1000x1000 square") << QSize(1000, 1000) << QSize(256, 256);
    }
    void imageDropPreview()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, drawn);
        QCOMPARE(PreviewGeometry::imageDrawnSize(size), drawn);
        // Quality 95 keeps JPEG error small, so the checks allow a blue difference of at most 6.
        const FileHandle file = solidFile(QStringLiteral("new.jpg"), size, kPicture, "jpeg");
        QVERIFY(awaitTask(m_window->IWNew_DropObject(file)));
        QCOMPARE(m_window->Pfad, file);
        const Picture preview = m_window->IWNew()->picture();
        QVERIFY(preview && preview != BuiltinPictures::NoIMG());
        QCOMPARE(preview->size(), QSize(256, 160));
        // The four corners of the visible part of the picture are found by clipping the drawn size
        // to the preview. For 1200x1600 they are x 0 and 191, and y 0 and 159.
        const int right = std::min(drawn.width(), 256) - 1;
        const int bottom = std::min(drawn.height(), 160) - 1;
        for (QPoint inside : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QVERIFY(std::abs(qBlue(preview->pixel(inside)) - qBlue(kPicture)) <= 6);
        // One pixel past the drawn width or height must be see-through. The picture is placed at
        // the left and top, not stretched or centred.
        if (drawn.width() < 256)
            QVERIFY(!opaqueAt(*preview, drawn.width(), 0));
        if (drawn.height() < 160)
            QVERIFY(!opaqueAt(*preview, 0, drawn.height()));
        QVERIFY(m_window->SetButton()->isEnabled());
        QVERIFY(m_window->StatusText()->isHidden());
        QCOMPARE(m_window->StatusText()->text(), QStringLiteral("Changing ..."));
        // A successful drop brings the program to the front exactly once.
        QCOMPARE(m_fixture->platform().desktop.frontRequests, 1);
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
    }

    // Logos larger than 90x90 are scaled so that their longer side becomes 90, and smaller ones
    // are kept as they are. Then any logo that is not exactly 90x90 is centred on a 90x90 frame.
    // For example, 300x100 becomes 90x30 and sits at y = (90 − 30) / 2 = 30. 60x40 sits at ((90 −
    // 60) / 2, (90 − 40) / 2) = (15, 25).
    void logoDrop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("logo");    // MyLogo's size
        QTest::addColumn<QPoint>("at");     // where it sits on the frame
        QTest::addColumn<bool>("framed");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("300x100 larger") << QSize(300, 100) << QSize(90, 30) << QPoint(0, 30) << true << true;
        QTest::newRow("160x240 larger") << QSize(160, 240) << QSize(60, 90) << QPoint(15, 0) << true << true;
        QTest::newRow("90x90 exact") << QSize(90, 90) << QSize(90, 90) << QPoint(0, 0) << false << false;
        QTest::newRow("90x40 smaller") << QSize(90, 40) << QSize(90, 40) << QPoint(0, 25) << true << false;
        QTest::newRow("100x60 larger by width") << QSize(100, 60) << QSize(90, 54) << QPoint(0, 18) << true << true;
        QTest::newRow("60x40 smaller") << QSize(60, 40) << QSize(60, 40) << QPoint(15, 25) << true << false;
    }
    void logoDrop()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, logo);
        QFETCH(QPoint, at);
        QFETCH(bool, framed);
        QFETCH(bool, reduced);
        // Opaque blue with a transparent left half, so the alpha of every case can be checked.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(kPicture);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width() / 2; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        const QString path = m_files.filePath(QStringLiteral("logo.png"));
        QVERIFY(image.save(path));
        const FileHandle file = handle(path);
        QVERIFY(awaitTask(m_window->RoundRectangle2_DropObject(file)));
        QCOMPARE(m_window->PfadLogo, file);
        QVERIFY(m_window->MyLogo);
        QCOMPARE(m_window->MyLogo->size(), logo);
        // The reduced copy keeps the transparency, scaled with the picture.
        QCOMPARE(qAlpha(m_window->MyLogo->pixel(1, logo.height() / 2)), 0);
        QCOMPARE(qAlpha(m_window->MyLogo->pixel(logo.width() - 2, logo.height() / 2)), 255);
        if (!reduced)
            QCOMPARE(m_window->MyLogo->size(), size);
        const Picture backdrop = m_window->LogoNew()->backdrop();
        QCOMPARE(backdrop->size(), QSize(90, 90));
        if (!framed) {
            // A logo of exactly 90x90 needs no frame. The backdrop must then be the MyLogo object
            // itself.
            QCOMPARE(backdrop, m_window->MyLogo);
        } else {
            // ORing in full alpha compares only the colour of the top-left pixel. At (0, 0) that
            // corner is the picture; elsewhere it is the frame.
            QCOMPARE(backdrop->pixel(0, 0) | 0xFF000000, at == QPoint(0, 0) ? kPicture : kFrame);
            const QPoint opaque = at + QPoint(logo.width() - 2, logo.height() / 2);
            const QPoint clear = at + QPoint(1, logo.height() / 2);
            QCOMPARE(backdrop->pixel(opaque), kPicture);
            // The transparent half of the logo shows the frame's grey behind it.
            QCOMPARE(backdrop->pixel(clear), kFrame); // the frame shows through
            // The row just above the logo must be frame and its first row picture, so the vertical
            // offset is checked to the pixel. The column left of the logo checks the horizontal
            // offset the same way.
            if (at.y() > 0) {
                QCOMPARE(backdrop->pixel(opaque.x(), at.y() - 1), kFrame);
                QCOMPARE(backdrop->pixel(opaque.x(), at.y()), kPicture);
            }
            if (at.x() > 0)
                QCOMPARE(backdrop->pixel(at.x() - 1, opaque.y()), kFrame);
        }
        QVERIFY(m_window->SetButton()->isEnabled());
        QVERIFY(m_window->StatusText()->isHidden());
        QCOMPARE(m_window->StatusText()->text(), QStringLiteral("Changing ..."));
    }

    // A refused file changes nothing after the read: the preview keeps the previous picture.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text named jpg") << "text";
        QTest::newRow("truncated jpeg") << "truncated-jpeg";
        QTest::newRow("corrupt png") << "corrupt-png";
        QTest::newRow("png with a bad checksum") << "png-bad-checksum";
        QTest::newRow("png cut in its image data") << "png-cut";
        QTest::newRow("oversize header") << "huge";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("no file") << "none";
    }
    // A good PNG is dropped first on both targets, so that a refused drop can be shown to leave
    // the earlier pictures in place.
    void refusals()
    {
        QFETCH(QString, kind);
        const FileHandle good = solidFile(QStringLiteral("good.png"), {400, 250}, kPicture, "png");
        QVERIFY(awaitTask(m_window->IWNew_DropObject(good)));
        QVERIFY(awaitTask(m_window->RoundRectangle2_DropObject(good)));
        const Picture preview = m_window->IWNew()->picture();
        const Picture backdrop = m_window->LogoNew()->backdrop();
        const Picture logo = m_window->MyLogo;

        const FileHandle bad = badFile(kind);
        QVERIFY(awaitTask(m_window->IWNew_DropObject(bad)));
        // The image well keeps its previous preview after a refused drop. Pfad, however, already
        // holds the bad file, and the status line stays visible reading "Loading ...".
        QCOMPARE(m_fixture->platform().dialogs.messages, QStringList{refusal("ERR#601")});
        QCOMPARE(m_window->Pfad, bad);
        QCOMPARE(m_window->IWNew()->picture(), preview);
        QVERIFY(m_window->StatusText()->isVisibleTo(m_window));
        QCOMPARE(m_window->StatusText()->text(), QStringLiteral("Loading ..."));

        // On the logo target, PfadLogo, MyLogo and the backdrop all keep the good file's values
        // after a refusal.
        QVERIFY(awaitTask(m_window->RoundRectangle2_DropObject(bad)));
        QCOMPARE(m_fixture->platform().dialogs.messages.last(), refusal("ERR#603"));
        QCOMPARE(m_window->PfadLogo, good);
        QCOMPARE(m_window->MyLogo, logo);
        QCOMPARE(m_window->LogoNew()->backdrop(), backdrop);
    }

    // A picture whose last rows fail to decode is refused on every drop, never taken with those
    // rows filled from whatever was in memory. Small pictures, both a logo's and an image's size
    // cases.
    void aPngThatFailsInItsRowsIsRefusedOnEveryDrop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bad checksum, smaller logo") << "png-bad-checksum" << QSize(40, 80);
        QTest::newRow("bad checksum, larger logo") << "png-bad-checksum" << QSize(40, 200);
        QTest::newRow("cut in its image data") << "png-cut" << QSize(40, 200);
    }
    void aPngThatFailsInItsRowsIsRefusedOnEveryDrop()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        // 200 drops per target repeat the read many times, so a failure that happens only now and
        // then, such as one depending on thread timing, still shows up.
        constexpr int kDrops = 200;
        const FileHandle bad = badFile(kind, size);
        const QStringList& messages = m_fixture->platform().dialogs.messages;
        int taken = 0;
        for (int drop = 0; drop < kDrops; ++drop) {
            QVERIFY(awaitTask(m_window->IWNew_DropObject(bad)));
            // Counts every drop after which the well shows anything other than the placeholder.
            // Every drop must be refused, with one ERR#601 message each.
            taken += m_window->IWNew()->picture() != BuiltinPictures::NoIMG();
        }
        QCOMPARE(taken, 0);
        QCOMPARE(messages, QStringList(kDrops, refusal("ERR#601")));
        for (int drop = 0; drop < kDrops; ++drop) {
            QVERIFY(awaitTask(m_window->RoundRectangle2_DropObject(bad)));
            // For the logo, any MyLogo left set counts as taken. The messages then hold kDrops of
            // each code, 400 in all.
            taken += bool(m_window->MyLogo);
        }
        QCOMPARE(taken, 0);
        QCOMPARE(messages.size(), 2 * kDrops);
        QCOMPARE(messages.last(), refusal("ERR#603"));
        QCOMPARE(messages.count(refusal("ERR#603")), kDrops);
        QVERIFY(!m_window->SetButton()->isEnabled());
    }

    // A dropped picture is read off the window's thread: the event loop turns while a big PNG is
    // read, on either target.
    void theWindowGoesOnWhileADropIsRead_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::newRow("login image") << false;
        QTest::newRow("logo") << true;
    }
    void theWindowGoesOnWhileADropIsRead()
    {
        QFETCH(bool, logo);
        const QString path = m_files.filePath(QStringLiteral("big.png"));
        // A 2400x1600 noise picture compresses badly, so its read takes long enough to observe.
        QVERIFY(writeFile(path, encodedImage(noisePicture(QSize(2400, 1600)), "PNG")));
        int turns = 0;
        QTimer ticker;
        // A timer with a zero interval fires on every turn of the event loop, so turns counts the
        // turns made while the read runs.
        connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(0);
        QVERIFY(awaitTask(logo ? m_window->RoundRectangle2_DropObject(handle(path))
                               : m_window->IWNew_DropObject(handle(path))));
        // More than three turns show that the loop kept running during the read. The failure
        // message gives the count.
        QVERIFY2(turns > 3, qPrintable(QString::number(turns)));
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
        QVERIFY(logo ? bool(m_window->MyLogo) : m_window->IWNew()->picture() != BuiltinPictures::NoIMG());
    }

    // Of two drops in a row on one target, the later is what it shows, also when the earlier is
    // read last; an earlier one that is refused says nothing once a later one has come.
    void theLatestDropIsWhatTheTargetShows_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QString>("earlier");
        QTest::newRow("image, big picture first") << false << "big";
        QTest::newRow("image, refused picture first") << false << "refused";
        QTest::newRow("logo, big picture first") << true << "big";
        QTest::newRow("logo, refused picture first") << true << "refused";
    }
    void theLatestDropIsWhatTheTargetShows()
    {
        QFETCH(bool, logo);
        QFETCH(QString, earlier);
        const QString path = m_files.filePath(QStringLiteral("earlier.png"));
        const QImage noise = noisePicture(QSize(2400, 1600));
        // The earlier file is either the big noise picture, slow to read, or the same picture cut
        // inside its image data, which is refused.
        QVERIFY(writeFile(path, earlier == u"big" ? encodedImage(noise, "PNG") : brokenPng(noise, PngFault::CutInImageData)));
        const FileHandle later = solidFile(QStringLiteral("later.png"), {120, 80}, kPicture, "png");
        const auto drop = [this, logo](const FileHandle& file) {
            return logo ? m_window->RoundRectangle2_DropObject(file) : m_window->IWNew_DropObject(file);
        };
        // Both drops start before either is awaited. The later one is awaited first, so the
        // earlier read can finish last and must not replace the later result or raise a message.
        QCoro::Task<> first = drop(handle(path));
        QCoro::Task<> second = drop(later);
        QVERIFY(awaitTask(std::move(second)));
        QVERIFY(awaitTask(std::move(first)));
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
        if (logo) {
            QCOMPARE(m_window->PfadLogo, later);
            QVERIFY(m_window->MyLogo);
            // The later file is a 120x80 solid picture. Its colour at (10, 10), or near the
            // preview's middle, shows which drop won.
            QCOMPARE(m_window->MyLogo->pixel(10, 10), kPicture);
        } else {
            QCOMPARE(m_window->Pfad, later);
            const Picture preview = m_window->IWNew()->picture();
            QVERIFY(preview && preview != BuiltinPictures::NoIMG());
            QVERIFY(std::abs(qBlue(preview->pixel(preview->width() / 2, preview->height() / 2)) - qBlue(kPicture)) <= 3);
        }
        QVERIFY(m_window->SetButton()->isEnabled());
        QVERIFY(m_window->StatusText()->isHidden());
    }

    // Only the logo target is offered TIFF and Photoshop files; both read on it.
    void tiffAndPhotoshopOnlyAsLogo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tiff") << "logo.tif";
        QTest::newRow("TIFF") << "logo.TIFF";
        QTest::newRow("photoshop") << "logo.psd";
    }
    void tiffAndPhotoshopOnlyAsLogo()
    {
        QFETCH(QString, name);
        const QString path = m_files.filePath(name);
        if (name.endsWith(u".psd")) {
            const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
            if (convert.isEmpty())
                QSKIP("ImageMagick's convert is not installed");
            QCOMPARE(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("120x60"),
                                                 QStringLiteral("xc:rgb(30,90,200)"), path}),
                     0);
        } else {
            QImage image(120, 60, QImage::Format_RGB32);
            image.fill(kPicture);
            QVERIFY(image.save(path, "tiff"));
        }
        const QByteArray uri = fileUri(QFile::encodeName(path)) + "\r\n";
        // The image well must refuse the drag outright. The logo target is then shown on its tab
        // and must take it.
        QVERIFY(!dropUriList(m_window->IWNew(), uri).dragAccepted);
        m_window->TabMenu()->setCurrentIndex(1);
        const UriListDropResult result = dropUriList(m_window->RoundRectangle2(), uri);
        QVERIFY(result.dragAccepted && result.dropAccepted);
        QTRY_VERIFY(m_window->MyLogo);
        // 120x60 scaled so the longer side is 90 gives 90x45. Blue 200 is checked near its middle.
        QCOMPARE(m_window->MyLogo->size(), QSize(90, 45));
        QVERIFY(std::abs(qBlue(m_window->MyLogo->pixel(45, 22)) - 200) <= 3);
        // The 90x45 logo sits at y = (90 − 45) / 2 = 22, so row 5 of the backdrop is still frame.
        QCOMPARE(m_window->LogoNew()->backdrop()->pixel(45, 5), kFrame);
    }

    // Through real drag and drop events: the extension decides the offer, and the path reaches
    // the program byte for byte even when it is not valid UTF-8.
    void dropThroughEvents_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("jpg") << QByteArray("photo.jpg") << true;
        QTest::newRow("JPG") << QByteArray("photo.JPG") << true;
        QTest::newRow("jpeg") << QByteArray("photo.jpeg") << true;
        QTest::newRow("jfif") << QByteArray("photo.jfif") << true;
        QTest::newRow("PNG") << QByteArray("photo.PNG") << true;
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9 \xFF%20#1.jpg") << true;
        // The extension check is exact and case-sensitive against the list: ".JPG" and ".jpeg" are
        // offered but ".JPEG" is not. A bare "jpg" has no extension.
        QTest::newRow("JPEG is not listed") << QByteArray("photo.JPEG") << false;
        QTest::newRow("gif") << QByteArray("photo.gif") << false;
        QTest::newRow("no extension") << QByteArray("jpg") << false;
    }
    void dropThroughEvents()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, offered);
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(kPicture);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // The file is written in the format its extension claims, PNG for ".PNG" and JPEG
        // otherwise, so each offered drop can really be read.
        QVERIFY(image.save(&buffer, name.endsWith("PNG") ? "png" : "jpeg"));
        const QByteArray path = QFile::encodeName(m_files.path()) + '/' + name;
        // POSIX open takes the raw bytes, so the name that is not valid UTF-8 lands on disk
        // exactly as given, with no QString conversion.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, encoded.constData(), size_t(encoded.size())), ssize_t(encoded.size()));
        ::close(fd);

        // A second item is ignored, and so is a comment line before the first.
        const QByteArray list = "# from a file manager\r\n" + fileUri(path) + "\r\nfile:///elsewhere/other.png\r\n";
        const UriListDropResult result = dropUriList(m_window->IWNew(), list);
        QCOMPARE(result.dragAccepted, offered);
        if (!offered) {
            // For a refused drag, pending events are run first. Then Pfad must still be empty,
            // showing that nothing was taken later either.
            drainEvents();
            QVERIFY(m_window->Pfad.isEmpty());
            return;
        }
        QVERIFY(result.dropAccepted);
        QTRY_VERIFY(m_window->IWNew()->picture() != BuiltinPictures::NoIMG());
        // The stored native path must equal, byte for byte, the bytes the file was created with.
        QCOMPARE(QByteArray::fromStdString(m_window->Pfad.nativePath().native()), path);
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
        QVERIFY(m_window->SetButton()->isEnabled());
    }

    void dropFromAnotherHostIsNotOffered()
    {
        const FileHandle file = solidFile(QStringLiteral("here.jpg"), {100, 100}, kPicture, "jpeg");
        // A file URI naming another host, and an http address, must both be refused even though
        // the path points to a real local file.
        QVERIFY(!dropUriList(m_window->IWNew(), "file://otherhost" + QByteArray::fromStdString(file.nativePath().native())).dragAccepted);
        QVERIFY(!dropUriList(m_window->IWNew(), "http://example.com/a.jpg").dragAccepted);
    }

    // The status line is shown and drawn before the picture is decoded.
    void loadingIsShownBeforeTheRead()
    {
        const FileHandle file = solidFile(QStringLiteral("slow.png"), {800, 500}, kPicture, "png");
        const int before = m_fixture->platform().scheduler.processEventsCalls();
        QVERIFY(awaitTask(m_window->IWNew_DropObject(file)));
        // Exactly one processEvents call is made during the drop, showing that the status line is
        // painted once before decoding starts.
        QCOMPARE(m_fixture->platform().scheduler.processEventsCalls(), before + 1);
    }

private:
    FileHandle handle(const QString& path) { return FileHandle(std::filesystem::path(QFile::encodeName(path).toStdString())); }

    FileHandle solidFile(const QString& name, QSize size, QRgb colour, const char* format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        // Quality 95 applies to JPEG. A failed save returns an empty handle, so the caller's drop
        // or compare fails.
        if (!image.save(path, format, 95))
            return {};
        return handle(path);
    }

    // Writes a file that should be refused, of the given kind, always under a ".jpg" name. The
    // size is used only by the broken PNG kinds. "none" returns an empty handle without writing,
    // and "folder" and "fifo" put something other than a regular file at the path.
    FileHandle badFile(const QString& kind, QSize size = {40, 200})
    {
        const QString path = m_files.filePath(kind + QStringLiteral(".jpg"));
        const QByteArray jpeg = encodedImage(QImage(400, 300, QImage::Format_RGB32), "jpeg");
        if (kind == u"none")
            return {};
        if (kind == u"text")
            writeFile(path, "Just text.\n");
        else if (kind == u"truncated-jpeg")
            writeFile(path, jpeg.left(jpeg.size() * 2 / 3));
        else if (kind == u"corrupt-png")
            writeFile(path, QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(200, '\x17'));
        else if (kind == u"png-bad-checksum")
            writeFile(path, brokenPng(noisePicture(size), PngFault::BadChecksum));
        else if (kind == u"png-cut")
            writeFile(path, brokenPng(noisePicture(size), PngFault::CutInImageData));
        else if (kind == u"huge")
            writeFile(path, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"
                                                "0000fa000000fa000806000000") + QByteArray(4, '\0'));
        else if (kind == u"empty")
            writeFile(path, {});
        else if (kind == u"folder")
            QDir().mkpath(path);
        else if (kind == u"fifo")
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return handle(path);
    }

    QTemporaryDir m_files;
    std::unique_ptr<UiFixture> m_fixture;
    MainWin* m_window = nullptr;
};

QTEST_MAIN(PictureIntakeTest)
#include "PictureIntakeTest.moc"
