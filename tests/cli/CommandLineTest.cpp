// The command line, run as a script runs it: the installed executable with no display at all,
// on demo volumes of every generation.

#include "support/DemoVolume.h"
#include "support/TestFiles.h"
#include "support/TestMounts.h"
#include "support/VersionScenes.h"

#include "platform/HomeLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Path of the built executable, formed from a build-time macro, so every test runs the real
// program as a separate process rather than calling its code in-process.
const QString kProgram = QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/MacOS/Sceneva");

// The result of one run; a status of -1 means the program timed out, was killed or crashed, and
// then out and err are left empty.
struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
    // Gives an empty object when stdout is not a JSON object, so lookups on a failed run yield
    // empty strings, zero or false instead of throwing.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// No display of any kind, as in a plain ssh session; extra adds to or replaces variables.
QProcessEnvironment headless(const QStringList& extra = {})
{
    // Starts from this process's environment so PATH and HOME still reach the program, then strips
    // every variable a display connection could be found through.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QLatin1String(name));
    // Each extra entry is split at its first '=' only: "A=b=c" sets A to "b=c"; insert replaces a
    // variable of the same name.
    for (const QString& pair : extra)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return environment;
}

// Every test goes through here except the Latin-1 one, which needs a shell in between.
Ran run(const QStringList& arguments, const QProcessEnvironment& environment = headless())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    Ran ran;
    // Two minutes per run; on timeout the child is killed and reaped before returning, so no
    // process outlives the test and status stays -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return ran;
    }
    // A crash counts as -1 rather than whatever exit code Qt reports for it, so no crash can pass
    // for a real exit status.
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

// The options every command on the scene gets: its volume and home, changed directly.
QStringList on(const Scene& scene, const QStringList& more)
{
    // The fixed options come before the command and its operands; failures() later finds "none"
    // and the root path by value in this list to swap them, so each must occur only once.
    return QStringList{QStringLiteral("--root"), scene.root(), QStringLiteral("--home"), scene.home(),
                       QStringLiteral("--elevation"), QStringLiteral("none"), QStringLiteral("--screen"),
                       QStringLiteral("1440x900")}
        + more;
}

QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, const char* format)
{
    const QString path = dir.filePath(name);
    // Returns an empty path when the write fails, so the command then fails on a missing operand
    // rather than on a stale file.
    return writeFile(path, encodedImage(noisePicture(size), format)) ? path : QString();
}

QString sha256Of(const QJsonObject& status, const char* what)
{
    // A missing section or key gives an empty string, which never equals a real hex digest.
    return status.value(QLatin1String(what)).toObject().value(QStringLiteral("sha256")).toString();
}

bool backupMatches(const QJsonObject& status, const char* what)
{
    // A missing backups section or entry reads as false, so a report that omits it fails the
    // positive checks.
    return status.value(QStringLiteral("backups")).toObject().value(QLatin1String(what)).toObject()
        .value(QStringLiteral("matchesCurrent")).toBool();
}

// Sets one key of a backup record, as another volume's or another build's record has it.
bool rewriteRecord(const QString& record, const QString& key, const QString& value)
{
    // The record is edited as text, the key element followed by its string element, so no plist
    // library is needed.
    QString text = QString::fromUtf8(bytesOf(record));
    // Group 1 keeps the key element and the opening string tag; the old value is everything up to
    // the next '<', so the value itself must hold no '<'.
    const QRegularExpression field(QStringLiteral("(<key>%1</key>\\s*<string>)[^<]*").arg(key));
    // Reports false when the key is absent, so a record in another layout fails the test instead
    // of being left unchanged.
    if (!text.contains(field))
        return false;
    // The value follows the captured prefix, and every occurrence of the key is rewritten.
    return writeFile(record, text.replace(field, QStringLiteral("\\1") + value).toUtf8());
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void helpAndUsageWithoutDisplay_data()
    {
        // Each row: the arguments, the exit status expected (0 for help and version, 2 for any
        // usage error), and a phrase the output must hold.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit statuses";
        QTest::newRow("help after a command") << QStringList{"status", "--help"} << 0 << "set-image FILE";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Sceneva 2.";
        QTest::newRow("unknown command") << QStringList{"install"} << 2 << "unknown command";
        QTest::newRow("unknown option") << QStringList{"status", "--colour"} << 2 << "unknown option";
        QTest::newRow("set-image without a file") << QStringList{"set-image"} << 2 << "one operand";
        QTest::newRow("restore of what") << QStringList{"restore", "desktop"} << 2 << "image or logo";
        QTest::newRow("backup without --fresh") << QStringList{"backup"} << 2 << "--fresh";
        QTest::newRow("preview without --out") << QStringList{"preview"} << 2 << "--out";
        QTest::newRow("bad screen") << QStringList{"status", "--screen", "big"} << 2 << "WIDTHxHEIGHT";
    }
    // None of these rows passes --root or --home, so each must be handled before any volume is
    // looked at.
    void helpAndUsageWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, says);
        const Ran ran = run(arguments);
        QCOMPARE(ran.status, status);
        // Help and errors may go to either stream, so both are searched together and printed
        // together when the phrase is missing.
        QVERIFY2((ran.out + ran.err).contains(says.toUtf8()), (ran.out + ran.err).constData());
    }

    // Install, look, restore, look: the original bytes come back, and status follows each step.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("version");
        // One row per demo system generation, including a point release within 10.7.
        for (const char* version : {"10.5", "10.6", "10.7", "10.7.4", "10.8"})
            QTest::newRow(version) << QString::fromLatin1(version);
    }
    void roundTrip()
    {
        QFETCH(QString, version);
        const Scene scene(version);
        QVERIFY(scene.isValid());
        QTemporaryDir pictures;
        const QString image = writePicture(pictures, QStringLiteral("new.jpg"), {640, 400}, "JPEG");
        const QString logo = writePicture(pictures, QStringLiteral("logo.png"), {64, 64}, "PNG");
        // The generation gives paths relative to the system volume; scene.system makes them
        // absolute.
        const QString imageFile = scene.system(scene.generation().image);
        const QString logoFile = scene.system(scene.generation().logo);
        const QByteArray originalImage = bytesOf(imageFile);
        const QByteArray originalLogo = bytesOf(logoFile);

        // --json comes before the command, as a global option.
        const Ran installed = run(on(scene, {"--json", "set-image", image}));
        QVERIFY2(installed.status == 0, installed.err.constData());
        QCOMPARE(installed.json().value("outcome").toString(), QStringLiteral("done"));
        // Checks that the bytes changed, not what they became, since the program may re-encode the
        // picture.
        QVERIFY(bytesOf(imageFile) != originalImage);
        Ran status = run(on(scene, {"--json", "status"}));
        QCOMPARE(status.status, 0);
        // Right after an install the stored backup must no longer equal the live file.
        QVERIFY(!backupMatches(status.json(), "image"));
        // The digest the status reports must be the lowercase hex SHA-256 of what is on disk now.
        QCOMPARE(sha256Of(status.json(), "image"),
                 QString::fromLatin1(QCryptographicHash::hash(bytesOf(imageFile), QCryptographicHash::Sha256).toHex()));

        // No --json here, so the plain-text reply is checked for its leading "set-logo: done".
        const Ran logoSet = run(on(scene, {"set-logo", logo}));
        QVERIFY2(logoSet.status == 0, logoSet.err.constData());
        QVERIFY(logoSet.out.startsWith("set-logo: done"));
        QVERIFY(bytesOf(logoFile) != originalLogo);

        // Each restore is its own run, one for each kind of asset.
        for (const char* what : {"image", "logo"}) {
            const Ran restored = run(on(scene, {"restore", QLatin1String(what)}));
            QVERIFY2(restored.status == 0, restored.err.constData());
        }
        QCOMPARE(bytesOf(imageFile), originalImage);
        QCOMPARE(bytesOf(logoFile), originalLogo);
        status = run(on(scene, {"--json", "status"}));
        QVERIFY(backupMatches(status.json(), "image"));
        QVERIFY(backupMatches(status.json(), "logo"));
        // originMatches is read from the same backups section as the per-asset matches.
        QVERIFY(status.json().value("backups").toObject().value("originMatches").toBool());
    }

    // A Linux file name is bytes, and not always UTF-8: a picture named in Latin-1 is found by
    // its exact bytes and installed whole; once it has gone, the picture's own message says so.
    void aPictureNamedInLatin1IsFoundByItsBytes()
    {
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        QTemporaryDir pictures;
        const QByteArray picture = encodedImage(noisePicture({640, 400}), "JPEG");
        // The name ends in the single byte 0xE9, which is not valid UTF-8, so it cannot pass
        // through a QString unchanged.
        const std::string name = QFile::encodeName(pictures.path()).toStdString() + "/caf\xe9.jpg";
        {
            std::ofstream file(name, std::ios::binary);
            file.write(picture.constData(), picture.size());
            QVERIFY(file.good());
        }
        // QProcess passes arguments as text, so the shell makes the one that is not.
        const QStringList shell{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" \"$PICTURES/$(printf 'caf\\351.jpg')\"")};
        const QStringList options = on(scene, {QStringLiteral("set-image")});
        QProcess process;
        // The folder is passed by environment, so only the name's last part has to be produced by
        // printf.
        process.setProcessEnvironment(headless({QStringLiteral("PICTURES=") + pictures.path()}));
        // Adding kProgram after the script makes it $0 for the shell, and exec replaces the shell
        // so the exit code is the program's own.
        process.start(QStringLiteral("/bin/sh"), shell + QStringList{kProgram} + options);
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // The installed file must equal the picture byte for byte.
        QCOMPARE(bytesOf(scene.system(scene.generation().image)), picture);

        ::unlink(name.c_str());
        // The same command again, now naming a file that no longer exists.
        process.start(QStringLiteral("/bin/sh"), shell + QStringList{kProgram} + options);
        QVERIFY(process.waitForFinished(120000));
        // Exit 6 is the unreadable-picture status, the same one failures() expects for a broken
        // file.
        QCOMPARE(process.exitCode(), 6);
        const QByteArray told = process.readAllStandardError();
        QVERIFY2(told.contains("The image can not be read."), told.constData());
        // The message must not echo the raw file name byte.
        QVERIFY(!told.contains('\xe9'));
        // A failed install leaves the previous picture in place.
        QCOMPARE(bytesOf(scene.system(scene.generation().image)), picture);
    }

    void noLogoAndPreview()
    {
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        // no-logo takes no operand.
        const Ran hidden = run(on(scene, {"no-logo"}));
        QVERIFY2(hidden.status == 0, hidden.err.constData());
        const QImage installed(scene.system(scene.generation().logo));
        // Hiding the logo installs a single fully transparent pixel rather than deleting the logo
        // file.
        QCOMPARE(installed.size(), QSize(1, 1));
        QCOMPARE(qAlpha(installed.pixel(0, 0)), 0);

        QTemporaryDir out;
        const Ran preview = run(on(scene, {"preview", "--out", out.filePath("login.png")}));
        QVERIFY2(preview.status == 0, preview.err.constData());
        // The preview is drawn at the size given by --screen in on(), 1440x900.
        QCOMPARE(QImage(out.filePath("login.png")).size(), QSize(1440, 900));
    }

    // Each kind of failure has its own exit status and changes nothing on the volume.
    void failures_data()
    {
        // Exit statuses: 1 foreign backup, 2 usage, 3 authorization or declined, 4 read-only
        // volume, 5 home locked, 6 unreadable picture.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("broken picture") << "broken picture" << 6 << "ERR#601";
        QTest::newRow("broken picture to preview") << "broken preview" << 6 << "ERR#601";
        // An empty phrase always matches, so a cancel may leave stderr empty.
        QTest::newRow("cancelled password") << "cancelled" << 3 << "";
        QTest::newRow("refused password") << "refused" << 3 << "Wrong password.";
        QTest::newRow("foreign backup") << "foreign backup" << 1 << "backup";
        QTest::newRow("locked by a window") << "locked" << 5 << "open";
        QTest::newRow("screen needed") << "no screen" << 2 << "--screen";
        QTest::newRow("read-only volume") << "read-only" << 4 << "read-only";
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, says);
        Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        // The first start's backup, so that only the command under test can change anything.
        QCOMPARE(run(on(scene, {"status"})).status, 0);
        QVERIFY(run(on(scene, {"restore", "logo"})).status == 0);
        QTemporaryDir scratch;
        const QString image = writePicture(scratch, QStringLiteral("new.jpg"), {640, 400}, "JPEG");
        QStringList arguments = on(scene, {"set-image", image});
        QProcessEnvironment environment = headless();
        // Kept in an optional so the lock is taken only in the locked case and held until the test
        // returns, across the run.
        std::optional<HomeLock> lock;
        TestMounts mounts;
        // Defaults to the scene's own root; only the read-only case points it elsewhere.
        QString root = scene.root();

        // No row expects the preview file: even the broken-preview row, the only one that names
        // it, must leave it uncreated.
        const QString preview = scratch.filePath(QStringLiteral("login.png"));
        if (kind == u"broken picture") {
            QVERIFY(writeFile(image, QByteArray("not a picture at all")));
        } else if (kind == u"broken preview") {
            QVERIFY(writeFile(image, QByteArray("not a picture at all")));
            arguments = on(scene, {"preview", "--out", preview, "--image", image});
        } else if (kind == u"cancelled" || kind == u"refused") {
            // A stand-in pkexec that answers as polkit does for a dismissed or refused dialog.
            const QString script = scratch.filePath(QStringLiteral("pkexec"));
            // Exit codes 126 and 127 are what pkexec gives when its dialog is dismissed or
            // authorization is refused.
            QVERIFY(writeFile(script, QByteArray("#!/bin/sh\nexit ") + (kind == u"cancelled" ? "126" : "127") + "\n"));
            QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // Prepending the scratch folder makes this script the pkexec found first on PATH.
            environment.insert(QStringLiteral("PATH"), scratch.path() + u':' + environment.value(QStringLiteral("PATH")));
            // Replaces the value of --elevation, so the program elevates through pkexec instead of
            // not at all.
            arguments[arguments.indexOf(QStringLiteral("none"))] = QStringLiteral("pkexec");
        } else if (kind == u"foreign backup") {
            const QString record = scene.home() + QStringLiteral("/Library/com.dravik.sceneva/BackupOrigin.plist");
            // The backups now say they came from another volume.
            QVERIFY(rewriteRecord(record, QStringLiteral("VolumeKey"), QStringLiteral("uuid-another-volume")));
            arguments = on(scene, {"restore", "image"});
        } else if (kind == u"locked") {
            lock.emplace();
            // The claim has to succeed here, or the run would not meet a held lock.
            QCOMPARE(lock->claim((scene.home() + QStringLiteral("/Library")).toStdString()), HomeLock::Result::Claimed);
        } else if (kind == u"no screen") {
            // The value is removed first, by an index taken while --screen is still present;
            // removing --screen first would shift the value to another index.
            arguments.removeAt(arguments.indexOf(QStringLiteral("--screen")) + 1);
            arguments.removeOne(QStringLiteral("--screen"));
        } else if (kind == u"read-only") {
            // Skipped rather than failed when the test lacks root, since a bind mount needs it.
            if (::geteuid() != 0)
                QSKIP("a read-only mount needs root");
            root = mounts.folder(QStringLiteral("ro"));
            const QString why = mounts.readOnlyBind(scene.root(), root);
            // Any reason the mount could not be made is reported as the skip message.
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
            // Only the --root value changes; the digests below still read the writable original,
            // which the read-only mount shows.
            arguments[arguments.indexOf(scene.root())] = root;
        }
        // Both digests are taken after every case's setup, so only the command's own effects are
        // measured.
        const QStringList before = digest(scene.root());
        const QStringList backups = digest(scene.home() + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple"));
        const Ran ran = run(arguments, environment);
        // On a mismatch the message shows the actual status and stderr.
        QVERIFY2(ran.status == status, (QByteArray::number(ran.status) + " " + ran.err).constData());
        QVERIFY2(ran.err.contains(says.toUtf8()), ran.err.constData());
        QVERIFY(!QFile::exists(preview));
        QCOMPARE(digest(scene.root()), before);
        QCOMPARE(digest(scene.home() + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple")), backups);
    }

    // After a system update the image's backup is the older build's: a restore without --from
    // declines, naming both builds, and changes nothing; with the older build named it puts that
    // backup back, and the art file it replaced is kept in the history first.
    void aRestoreAfterAnUpdateRunsOnlyFromTheBuildNamed()
    {
        Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        QCOMPARE(run(on(scene, {"status"})).status, 0);
        QVERIFY(run(on(scene, {"restore", "logo"})).status == 0);
        const QString record = scene.home() + QStringLiteral("/Library/com.dravik.sceneva/BackupOrigin.plist");
        // Marks the recorded backups as taken on another build, as they would be after a system
        // update.
        QVERIFY(rewriteRecord(record, QStringLiteral("ProductBuildVersion"), QStringLiteral("9Z999")));
        const QString artFile = scene.system(scene.generation().image);
        const QByteArray backup = bytesOf(scene.imageBackup());
        // The art file the update put in place: another 10.8 system's.
        const DemoVolume update(QStringLiteral("10.8.4"));
        QVERIFY(update.isValid());
        const QByteArray updated = bytesOf(update.root() + u'/' + kArtFile);
        // The backup and the updated file must differ, or the comparisons below would prove
        // nothing.
        QVERIFY(!updated.isEmpty() && updated != backup);
        QVERIFY(writeFile(artFile, updated));

        const Ran declined = run(on(scene, {"restore", "image"}));
        // Status 3 is the decline, and stderr must name the recorded build.
        QVERIFY2(declined.status == 3, (QByteArray::number(declined.status) + " " + declined.err).constData());
        QVERIFY2(declined.err.contains("9Z999"), declined.err.constData());
        QCOMPARE(bytesOf(artFile), updated);
        // Naming a build that is not the recorded one declines the same way.
        const Ran otherBuild = run(on(scene, {"restore", "image", "--from", "1A1"}));
        QCOMPARE(otherBuild.status, 3);
        QCOMPARE(bytesOf(artFile), updated);

        const Ran restored = run(on(scene, {"restore", "image", "--from", "9Z999"}));
        QVERIFY2(restored.status == 0, (QByteArray::number(restored.status) + " " + restored.err).constData());
        QCOMPARE(bytesOf(artFile), backup);
        const QString history = scene.home() + QStringLiteral("/Library/com.dravik.sceneva.history");
        // The replaced art file is kept in a history folder whose name ends in -SArtFile.bin;
        // exactly one exists after one restore.
        const QStringList kept = QDir(history).entryList({QStringLiteral("*-SArtFile.bin")}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(history + u'/' + kept.first() + QStringLiteral("/SArtFile.bin")), updated);
        // The logo's backup carries the same recorded build, so naming it succeeds there too.
        QCOMPARE(run(on(scene, {"restore", "logo", "--from", "9Z999"})).status, 0);
        // --from with status is a usage error.
        QCOMPARE(run(on(scene, {"status", "--from", "9Z999"})).status, 2);
    }

    // The command line never adopts unasked: the first start, with a backup the program on the
    // Mac left on the volume, takes a new backup and says on stderr where the found one is and how
    // to adopt it. --adopt then puts that one in place, keeping the backup taken meanwhile
    // aside, and the restore gives back the Mac's original. A folder that belongs to another
    // build is refused and changes nothing; --adopt with a command that opens nothing is a usage
    // error.
    void aBackupFoundIsAdoptedOnlyWhenNamed()
    {
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        const QString artFile = scene.system(scene.generation().image);
        const QByteArray original = bytesOf(artFile);
        // A backup folder left on the volume itself, under a user's Library, that the program must
        // find but not use unasked.
        const QString folder = scene.system(QStringLiteral("Users/alice/Library/com.dravik.sceneva"));
        QVERIFY(writeFile(folder + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin"), original));
        QVERIFY(writeFile(folder + QStringLiteral("/DefaultLogo__Apple/appleLinen.png"), bytesOf(scene.system(kLinenLogo))));
        // Taken now so the end can check that adopting left this folder untouched.
        const QStringList source = digest(folder);
        // A picture installed since: another 10.8 system's art file.
        const DemoVolume other(QStringLiteral("10.8.4"));
        QVERIFY(other.isValid());
        const QByteArray installed = bytesOf(other.root() + u'/' + kArtFile);
        QVERIFY(writeFile(artFile, installed));

        // This first start finds no backup of its own, so it backs up the installed picture;
        // restoring from that leaves the art file as it was.
        const Ran first = run(on(scene, {"restore", "image"}));
        QVERIFY2(first.status == 0, first.err.constData());
        // The stderr hint must name --adopt together with the found folder's full path.
        QVERIFY2(first.err.contains("--adopt " + folder.toUtf8()), first.err.constData());
        QCOMPARE(bytesOf(scene.imageBackup()), installed);
        QCOMPARE(bytesOf(artFile), installed);

        QTemporaryDir elsewhere;
        const QString otherBuild = elsewhere.filePath(QStringLiteral("com.dravik.sceneva"));
        QVERIFY(writeFile(otherBuild + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin"), original));
        QVERIFY(writeFile(otherBuild + QStringLiteral("/DefaultLogo__Apple/appleLinen.png"), bytesOf(scene.system(kLinenLogo))));
        // The working record is copied and given another build, so this folder's contents match
        // but its origin does not.
        QByteArray record = bytesOf(scene.working(QStringLiteral("BackupOrigin.plist")));
        QVERIFY(writeFile(otherBuild + QStringLiteral("/BackupOrigin.plist"), record));
        QVERIFY(rewriteRecord(otherBuild + QStringLiteral("/BackupOrigin.plist"), QStringLiteral("ProductBuildVersion"), QStringLiteral("9Z999")));
        // The working folder's digest, to show the refused adopt changed nothing in it.
        const QStringList backups = digest(scene.working());
        // --adopt comes before the command, like the other global options.
        const Ran refused = run(on(scene, {"--adopt", otherBuild, "restore", "image"}));
        QVERIFY2(refused.status == 1, (QByteArray::number(refused.status) + " " + refused.err).constData());
        QVERIFY2(refused.err.contains("cannot be adopted") && refused.err.contains("9Z999"), refused.err.constData());
        QCOMPARE(digest(scene.working()), backups);
        QCOMPARE(bytesOf(artFile), installed);

        const Ran adopted = run(on(scene, {"--adopt", folder, "restore", "image"}));
        QVERIFY2(adopted.status == 0, (QByteArray::number(adopted.status) + " " + adopted.err).constData());
        QCOMPARE(bytesOf(artFile), original);
        QCOMPARE(bytesOf(scene.imageBackup()), original);
        // The backup replaced by the adopt is moved to a sibling folder named with a suffix;
        // exactly one such folder exists.
        const QStringList aside = QDir(scene.inHome(QStringLiteral("Library"))).entryList({QStringLiteral("com.dravik.sceneva-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(scene.inHome(QStringLiteral("Library/") + aside.first() + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin"))),
                 installed);
        // Adopting copies the found folder and leaves its own contents unchanged.
        QCOMPARE(digest(folder), source);

        // No --root or --home here, since the usage check comes before any volume is opened.
        QCOMPARE(run({QStringLiteral("--adopt"), folder, QStringLiteral("status")}).status, 2);
    }

    void volumesAndStatusRead()
    {
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        const Ran status = run(on(scene, {"--json", "status"}));
        QCOMPARE(status.status, 0);
        const QJsonObject report = status.json();
        // The version is read from the demo system's own files, hence only its 10.6 prefix is
        // checked.
        QVERIFY(report.value("system").toObject().value("productVersion").toString().startsWith(QStringLiteral("10.6.")));
        QVERIFY(report.value("volume").toObject().value("writable").toBool());
        QVERIFY(report.value("image").toObject().value("width").toInt() > 0);
        // Status reads only: no working folder is made for a volume never opened.
        QVERIFY(!QFile::exists(scene.home() + QStringLiteral("/Library/com.dravik.sceneva")));
        const Ran text = run(on(scene, {"status"}));
        // The text form prints key: value lines.
        QVERIFY(text.out.contains("productVersion: 10.6."));

        // The machine's own mounts hold no Mac system; the list is empty but well formed.
        const Ran volumes = run({QStringLiteral("--json"), QStringLiteral("volumes")});
        QCOMPARE(volumes.status, 0);
        QVERIFY(QJsonDocument::fromJson(volumes.out).isArray());
    }

    // Two copies of one disk mounted side by side name each other in the volume list: they share
    // a UUID, and with it the working folder kept for that UUID.
    void copiesOfOneDiskNameEachOther()
    {
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        TestMounts mounts;
        const QString first = mounts.folder(QStringLiteral("a/Macintosh HD"));
        const QString second = mounts.folder(QStringLiteral("b/Macintosh HD"));
        // Two ext4 images of the same content are mounted at the two folders; a failure to mount
        // skips the test with its reason.
        if (const QString why = mounts.ext4Copies(scene.root(), first, second); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount two ext4 images: ") + why));
        const Ran volumes = run({QStringLiteral("--json"), QStringLiteral("volumes")});
        QCOMPARE(volumes.status, 0);
        QMap<QString, QStringList> copies;
        for (const QJsonValue& value : QJsonDocument::fromJson(volumes.out).array()) {
            const QJsonObject volume = value.toObject();
            QStringList named;
            for (const QJsonValue& copy : volume.value(QStringLiteral("sameUuidAs")).toArray())
                named << copy.toString();
            // Each volume's root maps to the roots it reports sharing a UUID with.
            copies.insert(volume.value(QStringLiteral("root")).toString(), named);
        }
        QVERIFY2(copies.contains(first) && copies.contains(second), volumes.out.constData());
        // Each copy must name exactly the other, and no third volume.
        QCOMPARE(copies.value(first), QStringList{second});
        QCOMPARE(copies.value(second), QStringList{first});
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
