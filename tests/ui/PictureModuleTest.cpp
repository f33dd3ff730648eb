// The picture module as the program loads it: not linked into this test, but loaded from the
// build's bundle (or from a bundle without it) after the open sequence, as the program does.

#include "UiFixture.h"

#include "platform/FileHandle.h"
#include "platform/OffThread.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/PictureModule.h"
#include "support/AwaitTask.h"
#include "support/TestBundle.h"
#include "support/TestFiles.h"
#include "artwork/BuiltinPictures.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/LoginWindowPreview.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

FileHandle handleFor(const QString& path)
{
    return FileHandle(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

// Counts the turns of the event loop while it lives.
class LoopTurns {
public:
    LoopTurns()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++turns; });
        m_timer.start(0);
    }
    int turns = 0;

private:
    QTimer m_timer;
};

// A library that loads but is no picture module: this process's own zlib, copied.
QString zlibFile()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&zlibVersion), &info) || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

// A copy of the built bundle without one of its modules.
struct BundleWithout {
    explicit BundleWithout(const QString& moduleFile)
    {
        const QString bundle = copy.filePath(QStringLiteral("Sceneva.app"));
        module = bundle + QStringLiteral("/Contents/MacOS/") + moduleFile;
        executable = bundle + QStringLiteral("/Contents/MacOS/Sceneva");
        copied = copyBuiltBundle(QFile::encodeName(bundle).toStdString()) && QFile::remove(module);
    }
    bool isValid() const { return copied; }

    QTemporaryDir copy;
    QString module;
    QString executable;
    bool copied = false;
};

// Forgets the modules loaded so far when made, and what was loaded meanwhile when gone.
struct ModulesForgotten {
    ModulesForgotten() { PictureModule::resetForTesting(); }
    ~ModulesForgotten() { PictureModule::resetForTesting(); }
};

// The program as started from such a copy, with nothing loaded before; the next test starts
// afresh as well.
struct StartedWithout {
    explicit StartedWithout(const QString& moduleFile) : bundle(moduleFile), fixture(bundle.executable) {}
    bool isValid() const { return bundle.isValid() && fixture.isValid(); }

    BundleWithout bundle;
    ModulesForgotten forgotten;
    UiFixture fixture;
};

// The bytes that the other threads of this process have read so far.
qint64 readByOthers()
{
    const auto readSoFar = [](const char* path) {
        QFile io(QString::fromLatin1(path));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    const qint64 own = readSoFar("/proc/thread-self/io");
    return readSoFar("/proc/self/io") - own;
}

// Whether a thread of this process waits in the opening of a pipe for a writer.
bool aThreadWaitsForAPipe()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "wait_for_partner")
            return true;
    }
    return false;
}

// A load of the module held at its start: the module is a pipe, which the dynamic loader opens
// with its lock taken and waits on until a writer comes. Released, or after half a minute
// whatever happens, the pipe gives a few bytes that are no library, and the load fails. The thread that
// releases it is made at once, before the load: a thread made during it would wait for it.
class HeldLoad {
public:
    explicit HeldLoad(const QString& pipe) : m_pipe(QFile::encodeName(pipe).toStdString())
    {
        m_made = ::mkfifo(m_pipe.c_str(), 0600) == 0;
        m_thread = std::thread([this] { hold(); });
    }
    ~HeldLoad()
    {
        release();
        m_thread.join();
    }
    HeldLoad(const HeldLoad&) = delete;
    HeldLoad& operator=(const HeldLoad&) = delete;

    bool isValid() const { return m_made; }
    void release() { m_released = true; }
    // Released by the deadline, not by the test.
    bool timedOut() const { return m_timedOut; }

private:
    void hold()
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!m_released && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        m_timedOut = !m_released;
        // A writer that finds no reader is refused; the loader may not have come to it yet.
        for (int tries = 0; tries < 2000; ++tries) {
            const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                const bool written = ::write(fd, "no library\n", 11) == 11;
                ::close(fd);
                if (written)
                    return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    std::string m_pipe;
    bool m_made = false;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_timedOut{false};
    std::thread m_thread;
};

} // namespace

class PictureModuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FileTypes::registerTypes();
        QVERIFY(m_files.isValid());
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(qRgb(30, 90, 200));
        m_jpeg = m_files.filePath(QStringLiteral("new.jpg"));
        QVERIFY(image.save(m_jpeg, "jpeg", 95));
        // Qt writes no Photoshop files; ImageMagick's own tool does.
        m_psd = m_files.filePath(QStringLiteral("logo.psd"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("600x400"), QStringLiteral("xc:rgb(200,30,90)"), m_psd}),
                 0);
    }

    // First, while nothing has loaded the module: the window starts without the picture
    // libraries, loads them once its open sequence has ended, and a drop that comes at once waits
    // for them with the event loop turning.
    void aDropRightAfterTheStartWaitsForTheModule()
    {
        QVERIFY(!mapped("libvips"));
        QVERIFY(!mapped("libMagick"));
        UiFixture fixture;
        QVERIFY(fixture.isValid());
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        QVERIFY(!PictureModule::loaded().isFinished());
        LoopTurns loop;
        QVERIFY(awaitTask(window->IWNew_DropObject(handleFor(m_jpeg))));
        // Far more turns than the one that the drop's own status line takes.
        QVERIFY2(loop.turns > 3, qPrintable(QString::number(loop.turns)));
        QVERIFY(fixture.platform().dialogs.messages.isEmpty());
        const Picture preview = window->IWNew()->picture();
        QVERIFY(preview && preview != BuiltinPictures::NoIMG());
        QCOMPARE(qBlue(preview->pixel(10, 10)), 200);
        QVERIFY(mapped("libvips"));
        QVERIFY(!PictureModule::failure());
        // libvips' own optional modules (HEIF, PDF, ...) stay unloaded: the program reads none.
        QVERIFY(!mapped("vips-modules"));

        // Loaded, the module serves every later drop at once.
        QVERIFY(PictureModule::loaded().isFinished());
        QVERIFY(awaitTask(window->RoundRectangle2_DropObject(handleFor(m_jpeg))));
        QVERIFY(window->MyLogo);
        QCOMPARE(window->MyLogo->size(), QSize(90, 60));

        // ImageMagick comes only with the first Photoshop file, through a module of its own.
        QVERIFY(!mapped("libMagick"));
        QVERIFY(awaitTask(window->RoundRectangle2_DropObject(handleFor(m_psd))));
        QVERIFY(mapped("sceneva-photoshop.so"));
        QVERIFY(mapped("libMagick"));
        QVERIFY(!PictureModule::photoshopFailure());
        QVERIFY(fixture.platform().dialogs.messages.isEmpty());
        QCOMPARE(window->MyLogo->size(), QSize(90, 60));
        QCOMPARE(window->MyLogo->pixel(45, 30), qRgb(200, 30, 90));
    }

    // A drop reads on a worker and waits there for the module. With every worker so taken
    // (here the pool's only one), the load must still run: it has a thread of its own, and is
    // never queued behind the reads that wait for it.
    void aWorkerWaitingForTheModuleNeverHoldsUpItsLoad()
    {
        const ModulesForgotten forgotten;
        UiFixture fixture;
        QVERIFY(fixture.isValid());
        QThreadPool* workers = QThreadPool::globalInstance();
        const int threads = workers->maxThreadCount();
        workers->setMaxThreadCount(1);
        QSemaphore taken, go;
        const QFuture<const PictureCodec*> waiting = offThread<const PictureCodec*>([&] {
            taken.release();
            go.acquire();
            return PictureModule::codec();
        });
        taken.acquire();
        PictureModule::startLoading();
        go.release();
        const bool finished = QTest::qWaitFor([&] { return waiting.isFinished(); }, 30000);
        workers->setMaxThreadCount(threads);
        QVERIFY(finished);
        QVERIFY(waiting.result());
        QVERIFY(PictureModule::loaded().isFinished());
        QVERIFY(PictureModule::loaded().result());
    }

    // While the picture libraries load, the dynamic loader holds a lock that every new thread
    // takes. A drop that comes then is read all the same, only its drawing waiting for the load,
    // and the window goes on: the drop's worker and the drawer are never threads made during it.
    // Both kinds that the program decodes itself, a JPEG and a plain PNG.
    void aDropWhileTheLibrariesLoadIsReadMeanwhile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("JPEG") << "jpg";
        QTest::newRow("PNG") << "png";
    }
    void aDropWhileTheLibrariesLoadIsReadMeanwhile()
    {
        QFETCH(QString, format);
        // Noise, so that the photo is several times what the reader takes in for its header.
        const QImage noise = noisePicture(QSize(2000, 1500));
        const QString photo = m_files.filePath(QStringLiteral("noise.") + format);
        QVERIFY(noise.save(photo, format == u"jpg" ? "jpeg" : "png", 95));
        const qint64 size = QFileInfo(photo).size();
        QVERIFY(size > 4 * 256 * 1024);

        QTemporaryDir bundle;
        const QString macos = bundle.filePath(QStringLiteral("Contents/MacOS"));
        QVERIFY(QDir().mkpath(macos));
        const QString module = macos + QStringLiteral("/sceneva-pictures.so");
        const ModulesForgotten forgotten;
        HeldLoad held(module);
        QVERIFY(held.isValid());
        UiFixture fixture(macos + QStringLiteral("/Sceneva"));
        QVERIFY(fixture.isValid());
        // A first start leaves a worker from its backup search; any other start has none when the
        // load begins, and the drop's must then be one that the load left ready.
        QObject::connect(MainWin::instance(), &MainWin::openSequenceFinished,
                         [] { QThreadPool::globalInstance()->waitForDone(); });
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        QVERIFY(QTest::qWaitFor(aThreadWaitsForAPipe, 20000));

        const qint64 before = readByOthers();
        LoopTurns loop;
        QCoro::Task<> dropping = window->IWNew_DropObject(handleFor(photo));
        const bool readThrough = QTest::qWaitFor([&] { return readByOthers() - before >= size; }, 20000);
        const int turns = loop.turns;
        const bool stillHeld = !PictureModule::loaded().isFinished();
        held.release();
        QVERIFY(awaitTask(std::move(dropping)));
        QVERIFY(!held.timedOut());
        QVERIFY(stillHeld);
        QVERIFY2(readThrough, qPrintable(QStringLiteral("%1 of %2 bytes read").arg(readByOthers() - before).arg(size)));
        QVERIFY2(turns > 3, qPrintable(QString::number(turns)));
        // The load then failed, and the drop says so.
        QVERIFY(PictureModule::failure());
        const QStringList& messages = fixture.platform().dialogs.messages;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("Sceneva cannot read pictures")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(module), qPrintable(messages.first()));
    }

    // The module's writer through the program's interface.
    void theLoadedModuleWritesPng()
    {
        UiFixture fixture;
        QVERIFY(awaitValue(qCoroLoaded()).value_or(false));
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(qRgba(10, 200, 30, 128));
        const QString path = m_files.filePath(QStringLiteral("written.png"));
        QVERIFY(savePng(image, handleFor(path)));
        const QImage back(path);
        QCOMPARE(back.size(), QSize(20, 10));
        QCOMPARE(back.pixel(3, 3), qRgba(10, 200, 30, 128));
    }

    // A module that is missing, is no library, or is a library without the module's entry: the
    // failure names the file, every read gives nothing and every write fails, and nothing crashes.
    void aModuleThatCannotLoadIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // a part of it
        QTest::newRow("missing") << "missing" << "No such file";
        QTest::newRow("not a library") << "text" << "";
        QTest::newRow("another library") << "zlib" << "another version";
    }
    void aModuleThatCannotLoadIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir bundle;
        const QString macos = bundle.filePath(QStringLiteral("Contents/MacOS"));
        QVERIFY(QDir().mkpath(macos));
        const QString module = macos + QStringLiteral("/sceneva-pictures.so");
        if (kind == u"text")
            QVERIFY(writeFile(module, "not a shared object\n"));
        else if (kind == u"zlib")
            QVERIFY(QFile::copy(zlibFile(), module));
        PictureModule::resetForTesting();
        UiFixture fixture(macos + QStringLiteral("/Sceneva"));
        QVERIFY(fixture.isValid());

        QCOMPARE(awaitValue(qCoroLoaded()), std::optional<bool>(false));
        const std::optional<PictureModule::Failure> failure = PictureModule::failure();
        QVERIFY(failure);
        QCOMPARE(QFile::decodeName(failure->file.c_str()), module);
        QVERIFY(!failure->reason.isEmpty());
        QVERIFY2(failure->reason.contains(reason), qPrintable(failure->reason));
        QVERIFY(!openPicture(handleFor(m_jpeg)));
        const QString written = m_files.filePath(QStringLiteral("never.png"));
        QVERIFY(!savePng(QImage(4, 4, QImage::Format_RGB32), handleFor(written)));
        QVERIFY(!QFile::exists(written));
        PictureModule::resetForTesting();
    }

    // Without the module the window still starts; a drop and a job each say which file is
    // missing, and change nothing.
    void withoutTheModuleDropsAndJobsSaySo()
    {
        StartedWithout started(QStringLiteral("sceneva-pictures.so"));
        QVERIFY(started.isValid());
        UiFixture& fixture = started.fixture;
        const QString& module = started.bundle.module;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        QVERIFY(window->IWCur()->picture());

        QVERIFY(awaitTask(window->IWNew_DropObject(handleFor(m_jpeg))));
        const QStringList& messages = fixture.platform().dialogs.messages;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(module), qPrintable(messages.first()));
        QVERIFY(messages.first().startsWith(QStringLiteral("Sceneva cannot read pictures")));
        QCOMPARE(window->IWNew()->picture(), BuiltinPictures::NoIMG());
        QVERIFY(!window->SetButton()->isEnabled());

        window->ResetButton()->click();
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages.last(), messages.first());
        QTRY_VERIFY(window->isIdle());
        QVERIFY(window->PWheel()->isHidden());
        QVERIFY(fixture.platform().authorization.calls.isEmpty());

        // The login-window preview is drawn by the module as much.
        QVERIFY(awaitTask(window->PreviewLoginWindowMenu_Action()));
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.last(), messages.first());
        QVERIFY(!LoginWindowPreview::openWindow());
    }

    // Without the Photoshop module, a Photoshop logo says which file is missing rather than
    // that the picture is faulty, and changes nothing; every other picture still reads, and a
    // faulty one is still called faulty.
    void withoutThePhotoshopModuleAPhotoshopDropSaysSo()
    {
        StartedWithout started(QStringLiteral("sceneva-photoshop.so"));
        QVERIFY(started.isValid());
        UiFixture& fixture = started.fixture;
        const QString& module = started.bundle.module;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        const QStringList& messages = fixture.platform().dialogs.messages;

        QVERIFY(awaitTask(window->RoundRectangle2_DropObject(handleFor(m_jpeg))));
        QVERIFY(messages.isEmpty());
        const Picture jpegLogo = window->MyLogo;
        QVERIFY(jpegLogo);

        QVERIFY(awaitTask(window->RoundRectangle2_DropObject(handleFor(m_psd))));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("Sceneva cannot read Photoshop files")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(module), qPrintable(messages.first()));
        QCOMPARE(window->MyLogo, jpegLogo);
        const std::optional<PictureModule::Failure> failure = PictureModule::photoshopFailure();
        QVERIFY(failure);
        QCOMPARE(QFile::decodeName(failure->file.c_str()), module);

        const QString cut = m_files.filePath(QStringLiteral("cut.jpg"));
        QVERIFY(writeFile(cut, bytesOf(m_jpeg).left(600)));
        QVERIFY(awaitTask(window->RoundRectangle2_DropObject(handleFor(cut))));
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.last().contains(QStringLiteral("ERR#603")), qPrintable(messages.last()));
        QCOMPARE(window->MyLogo, jpegLogo);
    }

private:
    static QCoro::Task<bool> qCoroLoaded() { co_return co_await PictureModule::loaded(); }

    QTemporaryDir m_files;
    QString m_jpeg;
    QString m_psd;
};

QTEST_MAIN(PictureModuleTest)
#include "PictureModuleTest.moc"
