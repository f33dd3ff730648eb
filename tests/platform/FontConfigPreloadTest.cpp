// The font configuration read ahead of Qt: Qt must then find exactly the fonts it finds alone. Each
// case starts this program again in a mode of its own, since a process reads its font
// configuration once.

#include "platform/FontConfigPreload.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The families Qt finds, one a line, with the configuration read ahead or not.
int printFamilies(int argc, char** argv, bool readAhead)
{
    std::optional<FontConfigPreload> fonts;
    if (readAhead)
        fonts.emplace();
    QGuiApplication application(argc, argv);
    const QStringList families = QFontDatabase::families();
    std::printf("%s\n", qPrintable(families.join(u'\n')));
    if (fonts)
        fonts->join();
    return families.isEmpty() ? 1 : 0;
}

QStringList familiesFromChild(const char* mode)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class FontConfigPreloadTest : public QObject {
    Q_OBJECT

private slots:
    void qtFindsTheSameFontsAsWithoutIt()
    {
        const QStringList alone = familiesFromChild("--families-alone");
        const QStringList readAhead = familiesFromChild("--families-read-ahead");
        QVERIFY(!alone.isEmpty());
        QCOMPARE(readAhead, alone);
    }

    void goingWithoutAJoinWaitsForTheRead()
    {
        {
            // Several at once, so that some are still reading when they go; a thread still
            // joinable when it goes would end the program.
            const std::array<FontConfigPreload, 8> several;
        }
        FontConfigPreload joinedTwice;
        joinedTwice.join();
        joinedTwice.join();
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--families-alone") == 0)
        return printFamilies(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], "--families-read-ahead") == 0)
        return printFamilies(argc, argv, true);
    QCoreApplication application(argc, argv);
    FontConfigPreloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FontConfigPreloadTest.moc"
