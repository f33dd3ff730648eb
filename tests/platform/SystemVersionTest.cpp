/*
 * Table-driven tests for four things: packing a version string into an integer, reading
 * ProductVersion from a property list, parsing command-line options, and HostSystem's bounded,
 * read-once handling of the volume's SystemVersion.plist. Each _data slot defines rows, and its
 * matching slot fetches and checks them. In the expected column, -1 or an empty string stands for
 * no result. The last test builds a fake volume under a temporary folder, which works because
 * HostOptions::root decides where the version file is looked for.
 */
#include "platform/HostSystem.h"
#include "platform/Options.h"
#include "platform/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class SystemVersionTest : public QObject {
    Q_OBJECT

private slots:
    void encodesAsGestaltDid_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("expected"); // -1: the query fails
        // Each part becomes one hex digit, so 10.7.4 gives 0x1074; a missing third part counts as
        // 0, so 10.5 gives 0x1050.
        QTest::newRow("10.7.4") << "10.7.4" << 0x1074;
        QTest::newRow("10.5") << "10.5" << 0x1050;
        QTest::newRow("10.8.0") << "10.8.0" << 0x1080;
        // A second or third part above 9 is clamped to 9 rather than refused: 10.4.11 gives 0x1049
        // and 10.10 gives 0x1090.
        QTest::newRow("10.4.11 clamps") << "10.4.11" << 0x1049;
        QTest::newRow("10.10 clamps") << "10.10" << 0x1090;
        // Only major version 10 is accepted, so both 11.0 and 9.2.2 fail.
        QTest::newRow("11.0") << "11.0" << -1;
        QTest::newRow("9.2.2") << "9.2.2" << -1;
        // Only two or three parts are accepted.
        QTest::newRow("major only") << "10" << -1;
        QTest::newRow("four parts") << "10.7.4.1" << -1;
        QTest::newRow("letters") << "10.x" << -1;
        QTest::newRow("negative") << "10.-1" << -1;
        QTest::newRow("empty") << "" << -1;
        // Only digits and dots: padding would reach the window's title.
        QTest::newRow("padded with line breaks") << "\n\n10.8.2\n\n\n" << -1;
        QTest::newRow("blank after") << "10.8 " << -1;
        QTest::newRow("plus sign") << "10.+8" << -1;
        // Refused even though Unicode counts the character as a digit, so only ASCII digits pass.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("10.\u0668") << -1;
        QTest::newRow("markup") << "<b>10.8</b>" << -1;
        QTest::newRow("empty part") << "10..8" << -1;
    }
    void encodesAsGestaltDid()
    {
        QFETCH(QString, version);
        QFETCH(int, expected);
        const auto encoded = encodeSystemVersion(version);
        // value_or(-1) maps a nullopt result onto the table's -1.
        QCOMPARE(encoded.value_or(-1), expected);
    }

    void readsProductVersionFromThePlist_data()
    {
        QTest::addColumn<QByteArray>("plist");
        QTest::addColumn<QString>("expected"); // empty: no version
        // The XML declaration and DOCTYPE, shared by the rows meant to look like a real file.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
        QTest::newRow("real") << head + "<plist version=\"1.0\"><dict><key>ProductBuildVersion</key>"
                                        "<string>12C60</string><key>ProductVersion</key>"
                                        "<string>10.8.2</string></dict></plist>"
                              << "10.8.2";
        QTest::newRow("key missing") << head + "<plist><dict><key>ProductName</key><string>Mac OS X</string>"
                                               "</dict></plist>"
                                     << "";
        QTest::newRow("value is not a string") << head + "<plist><dict><key>ProductVersion</key>"
                                                         "<integer>10</integer></dict></plist>"
                                               << "";
        // A document cut off before its closing tags gives no version, even though the string
        // value is already present.
        QTest::newRow("truncated") << head + "<plist><dict><key>ProductVersion</key><string>10.6" << "";
        QTest::newRow("not a plist") << QByteArray("<html><dict><key>ProductVersion</key>"
                                                   "<string>10.6</string></dict></html>")
                                     << "";
        // Nine bytes that begin with a NUL; the explicit length keeps the array from stopping at
        // it.
        QTest::newRow("garbage") << QByteArray("\x00\xff binary", 9) << "";
        // A ProductVersion key counts only in the top-level dict, not in a nested one.
        QTest::newRow("nested key is not the version")
            << head + "<plist><dict><key>Other</key><dict><key>ProductVersion</key><string>10.5</string>"
                      "</dict></dict></plist>"
            << "";
    }
    void readsProductVersionFromThePlist()
    {
        QFETCH(QByteArray, plist);
        QFETCH(QString, expected);
        // Expected empty means productVersionFromPlist must return nullopt, which value_or turns
        // into an empty string.
        QCOMPARE(productVersionFromPlist(plist).value_or(QString()), expected);
    }

    void parsesTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("root");
        // An empty QSize stands for no --screen, matching value_or(QSize()) below.
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Elevation>("elevation");
        // Without --elevation it is decided for whichever volume is open when a command starts.
        QTest::newRow("defaults") << QStringList{} << true << "/" << QSize() << Elevation::ByVolume;
        QTest::newRow("root only") << QStringList{"--root", "/mnt/mac"} << true << "/mnt/mac" << QSize() << Elevation::ByVolume;
        QTest::newRow("pkexec") << QStringList{"--elevation", "pkexec"} << true << "/" << QSize() << Elevation::Pkexec;
        QTest::newRow("all") << QStringList{"--root", "/mnt/mac", "--screen", "1440x900", "--elevation", "none"}
                             << true << "/mnt/mac" << QSize(1440, 900) << Elevation::None;
        // The values after false in failing rows are placeholders; the test returns before
        // fetching them.
        QTest::newRow("bad screen") << QStringList{"--screen", "1440*900"} << false << "" << QSize() << Elevation::ByVolume;
        QTest::newRow("zero screen") << QStringList{"--screen", "0x900"} << false << "" << QSize() << Elevation::ByVolume;
        QTest::newRow("bad elevation") << QStringList{"--elevation", "sudo"} << false << "" << QSize() << Elevation::ByVolume;
        QTest::newRow("stray argument") << QStringList{"picture.jpg"} << false << "" << QSize() << Elevation::ByVolume;
    }
    void parsesTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QString error;
        // The program name is prepended where argv[0] would be, so each row lists only the
        // options.
        arguments.prepend(QStringLiteral("Sceneva"));
        const auto options = parseOptions(arguments, &error);
        QCOMPARE(options.has_value(), valid);
        if (!valid) {
            // Every refusal must come with a message.
            QVERIFY(!error.isEmpty());
            return;
        }
        QFETCH(QString, root);
        QFETCH(QSize, screen);
        QFETCH(Elevation, elevation);
        // root is a filesystem path, so it is compared through its native string.
        QCOMPARE(QString::fromStdString(options->host.root.native()), root);
        QCOMPARE(options->host.screen.value_or(QSize()), screen);
        QCOMPARE(options->host.elevation, elevation);
    }

    // The volume's version file is read once, and only up to its limit: a larger one is a failed
    // query, however it is made.
    void versionFileIsReadOnceAndBounded_data()
    {
        QTest::addColumn<qint64>("padding"); // blanks inside the document, after the version
        QTest::addColumn<bool>("answered");
        QTest::newRow("small") << qint64(0) << true;
        // Negative values are markers resolved in the test body: -1 fills the file exactly to
        // kMaxVersionFileBytes, and -2 makes it one byte longer.
        QTest::newRow("at the limit") << qint64(-1) << true;
        QTest::newRow("one byte over") << qint64(-2) << false;
    }
    void versionFileIsReadOnceAndBounded()
    {
        QFETCH(qint64, padding);
        QFETCH(bool, answered);
        QTemporaryDir dir;
        const QString services = dir.path() + QStringLiteral("/System/Library/CoreServices");
        QVERIFY(QDir().mkpath(services));
        const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                "<key>ProductVersion</key><string>10.8.2</string>";
        const QByteArray tail = "</dict></plist>";
        if (padding < 0)
            padding = kMaxVersionFileBytes - head.size() - tail.size() + (padding == -1 ? 0 : 1);
        QFile plist(services + QStringLiteral("/SystemVersion.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write(head + QByteArray(padding, ' ') + tail);
        plist.close();

        HostOptions options;
        // Pointing root at the temporary folder makes HostSystem look for
        // dir/System/Library/CoreServices/SystemVersion.plist.
        options.root = dir.path().toStdString();
        HostSystem system(options);
        // 10.8.2 packs to 0x1082; a file over the limit gives no version.
        QCOMPARE(system.systemVersion(), answered ? std::optional<qint32>(0x1082) : std::nullopt);
        QVERIFY(plist.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is rewritten with 10.6.8, yet the same answer (or the same failure) is expected
        // from the same HostSystem, so the file is read only once.
        plist.write(QByteArray(head).replace("10.8.2", "10.6.8") + tail);
        plist.close();
        QCOMPARE(system.systemVersion(), answered ? std::optional<qint32>(0x1082) : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SystemVersionTest)
#include "SystemVersionTest.moc"
