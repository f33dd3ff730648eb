// Whether a restore may put the backups of a working folder back on the system found now: this
// system's own, or a folder without a record, goes ahead; another build of this volume (a system
// update) is asked about; another volume, or a record that cannot be read, is refused.

#include "TestFiles.h"
#include "TestPlatform.h"

#include "store/BackupOrigin.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kVersionPlist = QStringLiteral("/System/Library/CoreServices/SystemVersion.plist");

QByteArray versionPlist()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>ProductBuildVersion</key>\n\t<string>12C60</string>\n"
                             "\t<key>ProductVersion</key>\n\t<string>10.8.2</string>\n</dict>\n</plist>\n");
}

} // namespace

class RestoreCheckTest : public QObject {
    Q_OBJECT

private slots:
    void eachRecordGivesItsAnswer_data()
    {
        QTest::addColumn<QString>("record"); // "same", "none", "build", "volume", "garbage", "no build"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("this system's") << "same" << int(RestoreCheck::Kind::Allowed) << "";
        QTest::newRow("no record") << "none" << int(RestoreCheck::Kind::Allowed) << "";
        QTest::newRow("another build") << "build" << int(RestoreCheck::Kind::OtherBuild) << "";
        QTest::newRow("another volume") << "volume" << int(RestoreCheck::Kind::Refused) << "The backup came from: “Other”";
        QTest::newRow("unreadable") << "garbage" << int(RestoreCheck::Kind::Refused) << "its record cannot be read";
        QTest::newRow("without a build") << "no build" << int(RestoreCheck::Kind::Refused) << "its record cannot be read";
    }
    void eachRecordGivesItsAnswer()
    {
        QFETCH(QString, record);
        QFETCH(int, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path() + kVersionPlist, versionPlist()));
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/Library/com.dravik.sceneva")));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const QString path = dir.path() + QStringLiteral("/Library/com.dravik.sceneva/BackupOrigin.plist");
        BackupOrigin origin = BackupOrigin::current(test.system);
        QCOMPARE(origin.buildVersion, QStringLiteral("12C60"));
        QByteArray content;
        if (record == u"build")
            origin.buildVersion = QStringLiteral("12B19");
        if (record == u"volume") {
            origin.volumeKey = QStringLiteral("uuid-other");
            origin.volumeName = QStringLiteral("Other");
        }
        content = origin.toRecord(QStringLiteral("first start"));
        if (record == u"garbage")
            content = "not a property list";
        if (record == u"no build")
            content.replace("ProductBuildVersion", "SomethingElse");
        if (record != u"none")
            QVERIFY(writeFile(path, content));

        const RestoreCheck check = checkRestore(FileHandle(path.toStdString()), test.system);
        QCOMPARE(int(check.kind), kind);
        QVERIFY2(check.refusal.contains(says), qPrintable(check.refusal));
        if (check.kind == RestoreCheck::Kind::OtherBuild) {
            QCOMPARE(check.origin->buildVersion, QStringLiteral("12B19"));
            QCOMPARE(check.now.buildVersion, QStringLiteral("12C60"));
        }
        // A folder without a record is this volume's from now on.
        if (record == u"none") {
            const auto adopted = BackupOrigin::read(FileHandle(path.toStdString()));
            QVERIFY(adopted && adopted->sameSystemAs(BackupOrigin::current(test.system)));
        }
    }
};

QTEST_MAIN(RestoreCheckTest)
#include "RestoreCheckTest.moc"
