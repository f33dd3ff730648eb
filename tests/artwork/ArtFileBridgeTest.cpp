#include "ArgvRecords.h"
#include "AwaitTask.h"
#include "DemoVolume.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "artwork/ArtFileBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QByteArray& bytes)
{
    return fs::path(bytes.toStdString());
}

QByteArray bytesOfPath(const fs::path& path)
{
    return QByteArray::fromStdString(path.native());
}

// The same file behind both names, as a bind mount of bash over /bin/sh gives.
bool sameFile(const char* a, const char* b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// A BIG5 locale compiled into folder, for LOCPATH; its name, or empty when it cannot be made here.
QByteArray makeBig5Locale(const QString& folder)
{
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("--no-warnings=ascii"), QStringLiteral("-f"), QStringLiteral("BIG5"),
                                                   QStringLiteral("-i"), QStringLiteral("zh_TW"), folder + QStringLiteral("/zh_TW.BIG5")});
    if (!localedef.waitForFinished(60000))
        return {};
    return QFileInfo::exists(folder + QStringLiteral("/zh_TW.BIG5/LC_CTYPE")) ? QByteArray("zh_TW.BIG5") : QByteArray();
}

// Sets an environment variable for as long as it lives, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Removes a folder with all it holds, also names that are not valid UTF-8, which QTemporaryDir
// cannot remove.
struct RemovedAtEnd {
    fs::path folder;
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// The first real program of that name on PATH.
QByteArray realProgram(const QString& name)
{
    return QFile::encodeName(QStandardPaths::findExecutable(name));
}

} // namespace

class ArtFileBridgeTest : public QObject {
    Q_OBJECT

private slots:
    // The volume, the bundle and the home folder all sit below a folder whose name would run a
    // command, or split into several arguments, if a shell read it. The copy, the unpack and the
    // repack reach stand-ins for cp and the art-file tool with each path as one exact argument,
    // started by this process itself; the stand-ins then hand over to the real tools, whose
    // results must be there. The BIG5 rows run with a locale in which a shell reads a lead byte
    // and the backslash after it as one character, and with bash as /bin/sh where the test may
    // arrange it (root: a private mount namespace, see tests/artwork/CMakeLists.txt).
    void eachPathReachesTheToolsAsOneArgument_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<bool>("big5");
        QTest::newRow("blanks and quotes") << QByteArray("My Apps it's \"q\" \\ x") << false;
        QTest::newRow("command substitution") << QByteArray("$(touch PWNED)") << false;
        QTest::newRow("backticks") << QByteArray("`touch PWNED`; touch PWNED2") << false;
        QTest::newRow("newline") << QByteArray("a\ntouch PWNED") << false;
        QTest::newRow("leading dash") << QByteArray("-rf --help") << false;
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << false;
        QTest::newRow("BIG5 lead byte before a special character") << QByteArray("a\xa5;touch PWNED") << true;
        QTest::newRow("BIG5 lead byte before a blank") << QByteArray("a\xa5 touch PWNED") << true;
    }
    void eachPathReachesTheToolsAsOneArgument()
    {
        QFETCH(QByteArray, component);
        QFETCH(bool, big5);
        DemoVolume volume(QStringLiteral("10.8"));
        QVERIFY(volume.isValid());
        QTemporaryDir dir;
        QTemporaryDir locales;
        std::unique_ptr<ScopedEnv> locpath;
        std::unique_ptr<ScopedEnv> lcAll;
        if (big5) {
            const QByteArray locale = makeBig5Locale(locales.path());
            if (locale.isEmpty())
                QSKIP("no BIG5 locale can be compiled here (localedef and the zh_TW and BIG5 sources are needed)");
            locpath = std::make_unique<ScopedEnv>("LOCPATH", QFile::encodeName(locales.path()));
            lcAll = std::make_unique<ScopedEnv>("LC_ALL", locale);
            if (!sameFile("/bin/sh", "/bin/bash"))
                qInfo("/bin/sh is not bash here; the BIG5 row runs with the system's own shell");
        }

        const fs::path top = pathOf(QFile::encodeName(dir.path())) / pathOf(component);
        const RemovedAtEnd removed{top};
        const fs::path root = top / "volume";
        const fs::path home = top / "home";
        const fs::path bundle = top / "Sceneva.app/Contents";
        const fs::path tools = top / "bin";
        fs::create_directories(top);
        fs::rename(pathOf(QFile::encodeName(volume.root())), root);
        fs::create_directories(home / "Library/com.dravik.sceneva/DefaultDesktop__Temp");
        fs::create_directories(bundle / "MacOS");
        fs::create_directories(bundle / "Resources");
        fs::create_directories(tools);
        // Stand-ins that record and then become the real tools.
        const fs::path tool = bundle / "Resources/BalloonHelp";
        fs::copy_file(SCENEVA_ARGV_RECORDER, tool);
        fs::copy_file(SCENEVA_BALLOONHELP, bundle / "Resources/BalloonHelp.real");
        fs::copy_file(SCENEVA_ARGV_RECORDER, tools / "cp");
        fs::create_symlink(pathOf(realProgram(QStringLiteral("cp"))), tools / "cp.real");
        for (const fs::path& program : {tool, bundle / "Resources/BalloonHelp.real", tools / "cp"})
            fs::permissions(program, fs::perms::owner_all);
        const QString log = dir.filePath(QStringLiteral("argv"));
        const ScopedEnv argvLog("SCENEVA_ARGV_LOG", QFile::encodeName(log));
        const ScopedEnv path("PATH", bytesOfPath(tools) + ':' + qgetenv("PATH"));

        HostOptions options = TestPlatform::optionsFor(QString(), QString());
        options.root = root;
        options.home = home;
        options.executable = bundle / "MacOS/Sceneva";
        TestPlatform test(options);
        const ArtworkLocations locations(test.system, 1080);
        const ArtFileBridge bridge(locations);
        QCOMPARE(awaitValue(bridge.copyArtFile()), std::optional(QString()));
        QCOMPARE(awaitValue(bridge.unpack()), std::optional(QString()));
        QCOMPARE(awaitValue(bridge.repack()), std::optional(QString()));

        const QByteArray artFile = bytesOfPath(root / "System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin");
        const QByteArray temp = bytesOfPath(home / "Library/com.dravik.sceneva/DefaultDesktop__Temp");
        const QList<QList<QByteArray>> expected{
            {"cp", artFile, temp},
            {bytesOfPath(tool), "-d", temp + "/SArtFile.bin", temp + "/files"},
            {bytesOfPath(tool), "-e", temp + "/files", temp + "/SArtFile_.bin"},
        };
        QCOMPARE(test.runner.argvs, expected);
        const QList<ArgvRecord> records = readArgvRecords(log);
        QCOMPARE(records.size(), expected.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            QCOMPARE(records.at(i).argv, expected.at(i));
            // Started by this process itself, with no shell in between.
            QCOMPARE(records.at(i).parent, QFile::encodeName(QCoreApplication::applicationFilePath()));
        }

        // The real tools did their work on the exact paths.
        const fs::path temporary = pathOf(temp);
        QCOMPARE(bytesOf(temporary / "SArtFile.bin"), bytesOf(pathOf(artFile)));
        QVERIFY(fs::exists(temporary / "files/272-1.png"));
        QVERIFY(fs::exists(temporary / "files/272-2.png"));
        QVERIFY(!bytesOf(temporary / "SArtFile_.bin").empty());
        QCOMPARE(bytesOf(temporary / "SArtFile_.bin"), bytesOf(temporary / "SArtFile.bin"));
        for (const auto& entry : fs::recursive_directory_iterator(pathOf(QFile::encodeName(dir.path())))) {
            const std::string name = entry.path().filename().native();
            QVERIFY2(name.rfind("PWNED", 0) != 0, entry.path().c_str());
        }
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
    }
};

QTEST_GUILESS_MAIN(ArtFileBridgeTest)
#include "ArtFileBridgeTest.moc"
