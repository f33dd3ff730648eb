// What each built program loads before its main: the picture libraries only in the picture
// modules, and no Qt at all in the root-side launcher.

#include <QProcess>
#include <QTest>

namespace {

// The shared libraries the dynamic loader maps for file, direct and indirect; empty for a static
// executable.
QStringList loadedLibraries(const QString& file, bool* ok)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    *ok = ldd.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(ldd.readAllStandardOutput() + ldd.readAllStandardError());
    if (output.contains(QStringLiteral("not a dynamic executable")))
        return {};
    *ok = *ok && ldd.exitCode() == 0;
    QStringList names;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
        names.append(line.trimmed().section(u' ', 0, 0));
    return names;
}

bool anyStartsWith(const QStringList& names, const QStringList& prefixes)
{
    for (const QString& name : names)
        for (const QString& prefix : prefixes)
            if (name.startsWith(prefix))
                return true;
    return false;
}

const QStringList kPictureLibraries{QStringLiteral("libvips"), QStringLiteral("libMagick")};

} // namespace

class LinkedLibrariesTest : public QObject {
    Q_OBJECT

private slots:
    void programsLinkNoPictureLibraries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("qtAllowed");
        QTest::newRow("Sceneva") << QStringLiteral(SCENEVA_EXECUTABLE_FILE) << true;
        QTest::newRow("launcher") << QStringLiteral(SCENEVA_LAUNCHER) << false;
        QTest::newRow("BalloonHelp") << QStringLiteral(SCENEVA_BALLOONHELP) << false;
        QTest::newRow("screenshot tool") << QStringLiteral(SCENEVA_SCREENSHOT_TOOL) << true;
        QTest::newRow("demo-volume maker") << QStringLiteral(SCENEVA_DEMO_VOLUME_TOOL) << true;
    }
    void programsLinkNoPictureLibraries()
    {
        QFETCH(QString, file);
        QFETCH(bool, qtAllowed);
        bool ok = false;
        const QStringList libraries = loadedLibraries(file, &ok);
        QVERIFY2(ok, qPrintable(file));
        QVERIFY2(!anyStartsWith(libraries, kPictureLibraries), qPrintable(libraries.join(u' ')));
        if (!qtAllowed)
            QVERIFY2(!anyStartsWith(libraries, {QStringLiteral("libQt")}), qPrintable(libraries.join(u' ')));
    }

    // The check above means something only if the modules do link them; and each module links
    // only its own, so that loading the picture module does not load ImageMagick as well.
    void eachModuleLinksItsOwn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<QStringList>("notLinked");
        QTest::newRow("picture module") << QStringLiteral(SCENEVA_PICTURE_MODULE) << QStringList{QStringLiteral("libvips")}
                                        << QStringList{QStringLiteral("libMagick")};
        QTest::newRow("Photoshop module") << QStringLiteral(SCENEVA_PHOTOSHOP_MODULE)
                                          << QStringList{QStringLiteral("libMagick++")}
                                          << QStringList{QStringLiteral("libvips"), QStringLiteral("libQt")};
    }
    void eachModuleLinksItsOwn()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, linked);
        QFETCH(QStringList, notLinked);
        bool ok = false;
        const QStringList libraries = loadedLibraries(file, &ok);
        QVERIFY(ok);
        for (const QString& library : linked)
            QVERIFY2(anyStartsWith(libraries, {library}), qPrintable(library));
        QVERIFY2(!anyStartsWith(libraries, notLinked), qPrintable(libraries.join(u' ')));
    }

    // The program loads the modules with the libraries' calls bound as they are made; each
    // module's own references must still all be bound at the load, so that a library installed
    // without one of them fails the load with a message instead of ending the program at a drop.
    void theModulesAreBoundWhenLoaded_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("picture module") << QStringLiteral(SCENEVA_PICTURE_MODULE);
        QTest::newRow("Photoshop module") << QStringLiteral(SCENEVA_PHOTOSHOP_MODULE);
    }
    void theModulesAreBoundWhenLoaded()
    {
        QFETCH(QString, file);
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), file});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        QVERIFY2(dynamic.contains(QStringLiteral("BIND_NOW")), qPrintable(dynamic));
    }
};

QTEST_GUILESS_MAIN(LinkedLibrariesTest)
#include "LinkedLibrariesTest.moc"
