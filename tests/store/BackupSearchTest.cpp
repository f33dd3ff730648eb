#include "TestFiles.h"
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "store/BackupSearch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class BackupSearchTest : public QObject {
    Q_OBJECT

private slots:
    // A folder named for adoption is refused with the reason that fits: a copy that could not be
    // made into the scratch folder says so, and is not taken for a damaged backup. The folder
    // itself is only ever read.
    void aNamedFolderIsRefusedForItsOwnReason_data()
    {
        QTest::addColumn<QString>("scratch"); // what stands where the checked copies go
        QTest::addColumn<QString>("reason");  // a part of it
        QTest::newRow("a file in the image's subfolder's place") << "file in folder" << "could not be copied into";
        QTest::newRow("a file in the scratch folder's place") << "file" << "could not be copied into";
        QTest::newRow("room for the copies, files no pictures") << "none" << "not a whole login image and logo";
    }
    void aNamedFolderIsRefusedForItsOwnReason()
    {
        QFETCH(QString, scratch);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Library"))));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations locations(test.system, 106);
        const QString backup = dir.filePath(QStringLiteral("found"));
        const QString image = backup + u'/' + WorkingNames::DesktopApple + u'/' + locations.row().imageFile.last();
        const QString logo = backup + u'/' + WorkingNames::LogoApple + u'/' + locations.row().logoFile.last();
        QVERIFY(writeFile(image, "not a picture"));
        QVERIFY(writeFile(logo, "not a logo either"));
        const QString scratchPath = dir.filePath(QStringLiteral("Library/") + WorkingNames::FoundFolder);
        if (scratch == u"file in folder")
            QVERIFY(writeFile(scratchPath + u'/' + WorkingNames::DesktopApple, "in the way"));
        else if (scratch == u"file")
            QVERIFY(writeFile(scratchPath, "in the way"));

        const BackupSearch search(locations, test.system);
        QString why;
        QVERIFY(!search.examine(backup.toStdString(), &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        if (reason.startsWith(u"could not"))
            QVERIFY2(why.contains(search.scratch().displayPath()), qPrintable(why));
        QCOMPARE(bytesOf(image), QByteArray("not a picture"));
        QCOMPARE(bytesOf(logo), QByteArray("not a logo either"));
    }
};

QTEST_GUILESS_MAIN(BackupSearchTest)
#include "BackupSearchTest.moc"
