#include "UiFixture.h"

#include "ui/BuiltinPictures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Accessor = Picture (*)();
Q_DECLARE_METATYPE(Accessor)

class BuiltinPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_fixture.reset(); }

    void everyCallerGetsTheSameInstance_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::newRow("NoIMG") << &BuiltinPictures::NoIMG;
        QTest::newRow("NoLG") << &BuiltinPictures::NoLG;
        QTest::newRow("NoLG2") << &BuiltinPictures::NoLG2;
        QTest::newRow("Dravik_Logo16x16") << &BuiltinPictures::Dravik_Logo16x16;
        QTest::newRow("AboutScenevaBG3_640x300_Lion2") << &BuiltinPictures::AboutScenevaBG3_640x300_Lion2;
    }
    void everyCallerGetsTheSameInstance()
    {
        QFETCH(Accessor, accessor);
        m_fixture = std::make_unique<UiFixture>();
        const Picture first = accessor();
        QVERIFY(first);
        QVERIFY(!first->isNull());
        QCOMPARE(accessor(), first);
    }

    void missingFileIsTriedAgainOnTheNextRequest()
    {
        QTemporaryDir bundle;
        const QString resources = bundle.path() + QStringLiteral("/Sceneva.app/Contents/Resources");
        QVERIFY(QDir().mkpath(resources));
        QVERIFY(QDir().mkpath(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS")));
        m_fixture = std::make_unique<UiFixture>(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS/Sceneva"));

        QVERIFY(!BuiltinPictures::NoIMG());
        QVERIFY(QFile::copy(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources/NoIMG.jpg"),
                            resources + QStringLiteral("/NoIMG.jpg")));
        const Picture loaded = BuiltinPictures::NoIMG();
        QVERIFY(loaded);
        QCOMPARE(BuiltinPictures::NoIMG(), loaded);
        QVERIFY(!BuiltinPictures::NoLG()); // each picture has its own slot and file
    }

    void missingResourcesFolderGivesNothingQuietly()
    {
        // An executable at the top of the file system has no bundle around it.
        m_fixture = std::make_unique<UiFixture>(QStringLiteral("/"));
        QVERIFY(!BuiltinPictures::NoIMG());
        QVERIFY(!BuiltinPictures::AboutScenevaBG3_640x300_Lion2());
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
    }

private:
    std::unique_ptr<UiFixture> m_fixture;
};

QTEST_MAIN(BuiltinPicturesTest)
#include "BuiltinPicturesTest.moc"
