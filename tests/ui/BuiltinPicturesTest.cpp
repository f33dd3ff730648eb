/*
 * Checks the BuiltinPictures accessors. Each accessor must return a picture equal to its file in
 * the bundle's Resources folder, and later calls must return that same picture, whether or not
 * startReading read ahead first. A missing file gives an empty picture and is looked for again on
 * the next call. A bundle with no Resources folder gives nothing and shows no message. Each test
 * builds its own UiFixture, some with an executable path that sets where the bundle is sought, and
 * cleanup drops it after every row.
 */
#include "UiFixture.h"

#include "artwork/BuiltinPictures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Accessor = Picture (*)();
// Lets accessor function pointers travel through QTest data columns.
Q_DECLARE_METATYPE(Accessor)

class BuiltinPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_fixture.reset(); }

    void everyCallerGetsTheSameInstance_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readAhead");
        const struct {
            const char* name;
            Accessor accessor;
            const char* file;
        } pictures[] = {
            {"NoIMG", &BuiltinPictures::NoIMG, "NoIMG.jpg"},
            {"NoLG", &BuiltinPictures::NoLG, "NoLG.jpg"},
            {"NoLG2", &BuiltinPictures::NoLG2, "NoLG2.jpg"},
            {"Dravik_Logo16x16", &BuiltinPictures::Dravik_Logo16x16, "Dravik_Logo16x16.png"},
            {"AboutScenevaBG3_640x300_Lion2", &BuiltinPictures::AboutScenevaBG3_640x300_Lion2,
             "AboutScenevaBG 3_640x300_Lion-2.png"},
        };
        // Every picture runs twice, once read ahead and once on request: five pictures make ten
        // rows.
        for (const auto& picture : pictures) {
            for (const bool readAhead : {false, true}) {
                QTest::addRow("%s, %s", picture.name, readAhead ? "read ahead" : "on request")
                    << picture.accessor << QString::fromLatin1(picture.file) << readAhead;
            }
        }
    }
    void everyCallerGetsTheSameInstance()
    {
        QFETCH(Accessor, accessor);
        QFETCH(QString, file);
        QFETCH(bool, readAhead);
        m_fixture = std::make_unique<UiFixture>();
        if (readAhead)
            BuiltinPictures::startReading();
        const Picture first = accessor();
        QVERIFY(first);
        // Both images are converted to ARGB32 first, so a difference in stored format alone does
        // not fail the comparison.
        QCOMPARE(first->convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources/") + file).convertToFormat(QImage::Format_ARGB32));
        // Reading ahead again once a picture is in hand changes nothing.
        BuiltinPictures::startReading();
        QCOMPARE(accessor(), first);
    }

    void missingFileIsTriedAgainOnTheNextRequest_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("on request") << false;
        QTest::newRow("read ahead") << true;
    }
    void missingFileIsTriedAgainOnTheNextRequest()
    {
        QFETCH(bool, readAhead);
        // An empty bundle in a temporary folder, with the executable inside MacOS, so the
        // Resources folder is found but holds no file.
        QTemporaryDir bundle;
        const QString resources = bundle.path() + QStringLiteral("/Sceneva.app/Contents/Resources");
        QVERIFY(QDir().mkpath(resources));
        QVERIFY(QDir().mkpath(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS")));
        m_fixture = std::make_unique<UiFixture>(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS/Sceneva"));

        if (readAhead)
            BuiltinPictures::startReading();
        // The first request finds nothing. Copying the file in afterwards shows that this failure
        // was not kept as the answer.
        QVERIFY(!BuiltinPictures::NoIMG());
        QVERIFY(QFile::copy(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources/NoIMG.jpg"),
                            resources + QStringLiteral("/NoIMG.jpg")));
        const Picture loaded = BuiltinPictures::NoIMG();
        QVERIFY(loaded);
        QCOMPARE(BuiltinPictures::NoIMG(), loaded);
        QVERIFY(!BuiltinPictures::NoLG()); // each picture has its own slot and file
    }

    // Reuses the same two rows: read ahead and on request.
    void missingResourcesFolderGivesNothingQuietly_data() { missingFileIsTriedAgainOnTheNextRequest_data(); }
    void missingResourcesFolderGivesNothingQuietly()
    {
        QFETCH(bool, readAhead);
        // An executable at the top of the file system has no bundle around it.
        m_fixture = std::make_unique<UiFixture>(QStringLiteral("/"));
        if (readAhead)
            BuiltinPictures::startReading();
        QVERIFY(!BuiltinPictures::NoIMG());
        QVERIFY(!BuiltinPictures::NoLG2());
        QVERIFY(!BuiltinPictures::AboutScenevaBG3_640x300_Lion2());
        // No dialog message was recorded, so the missing folder was passed over without a word.
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
    }

private:
    std::unique_ptr<UiFixture> m_fixture;
};

QTEST_MAIN(BuiltinPicturesTest)
#include "BuiltinPicturesTest.moc"
