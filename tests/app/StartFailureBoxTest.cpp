// Start-up failures with the real message box: the user presses its button, and the program
// goes on to quit through the main window's close handler. Only quit itself is recorded, so the
// test process survives it.

#include "support/DrainEvents.h"
#include "support/TestBundle.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "app/Startup.h"
#include "platform/QtDialogs.h"
#include "artwork/BuiltinPictures.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

namespace {

// Bounds only the wait for the box to appear; the wait for the answer to lead to quit uses its own
// 5000 ms limit further down.
constexpr int kBoxLimitMs = 20000; // a 10.8 start runs the art-file tool before its message

// Each value picks one change made to the scene before start, applied in the switch of the test;
// row data pairs it with the version whose message it should cause.
enum Breakage { NoSystemFolder, Version10_9, UnreadableImage, NoArtFileTool, NoLogoFolder, UnknownEarlierFolder };
// Return and Escape arrive as key presses on the box, while CloseButton calls close() on it, as
// the title-bar button would.
enum Answer { Return, Escape, CloseButton };

// The real box; quit is only counted.
class BoxDialogs : public QtDialogs {
public:
    // The test expects this count to stay at 0 while the box is open and to reach exactly 1 after
    // it is answered.
    void quit() override { ++quits; }
    int quits = 0;
};

// Yields null when no modal widget is open or when it is not a QMessageBox, so it serves both to
// wait for the box and to check that it has gone.
QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Deletes the windows before the platform they use goes, also when a check failed half-way.
struct WindowsGone {
    // Locals are destroyed in reverse order, so declaring this after installPlatform makes the
    // windows close before the platform, dialogs and TestPlatform are destroyed.
    ~WindowsGone()
    {
        closeMainWindows();
    }
};

} // namespace

// Needed so QTest::addColumn and QFETCH can carry these enums.
Q_DECLARE_METATYPE(Breakage)
Q_DECLARE_METATYPE(Answer)

class StartFailureBoxTest : public QObject {
    Q_OBJECT

private slots:
    void startUpFailureQuitsOnceTheBoxIsAnswered_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("problem"); // the first line of the message

        // Both 10.9 rows share this first line, which carries no number after it.
        const QString refused = QStringLiteral("A problem has occurred.");
        QTest::newRow("open check") << QStringLiteral("10.6") << NoSystemFolder << Return
                                    << QStringLiteral("System Requirement is Mac OS X 10.5.x or later.");
        QTest::newRow("refusal") << QStringLiteral("10.8") << Version10_9 << Return << refused;
        QTest::newRow("refusal, Escape") << QStringLiteral("10.8") << Version10_9 << Escape << refused;
        QTest::newRow("#104") << QStringLiteral("10.6") << UnreadableImage << Return
                              << QStringLiteral("A problem has occurred. #104");
        QTest::newRow("#104, close button") << QStringLiteral("10.6") << UnreadableImage << CloseButton
                                            << QStringLiteral("A problem has occurred. #104");
        QTest::newRow("#100/10.5-7") << QStringLiteral("10.7") << NoLogoFolder << Return
                                     << QStringLiteral("A problem has occurred. #100/10.5-7");
        QTest::newRow("#110") << QStringLiteral("10.6") << UnknownEarlierFolder << Return
                              << QStringLiteral("A problem has occurred. #110");
        QTest::newRow("#272/10.8") << QStringLiteral("10.8") << NoArtFileTool << Return
                                   << QStringLiteral("A problem has occurred. #272/10.8");
        QTest::newRow("#267/10.7-4, Escape") << QStringLiteral("10.7.4") << NoArtFileTool << Escape
                                             << QStringLiteral("A problem has occurred. #267/10.7-4");
    }
    void startUpFailureQuitsOnceTheBoxIsAnswered()
    {
        QFETCH(QString, version);
        QFETCH(Breakage, breakage);
        QFETCH(Answer, answer);
        QFETCH(QString, problem);
        Scene scene(version);
        QVERIFY(scene.isValid());
        // A copy, so the Version10_9 row can change systemVersion for TestPlatform alone.
        HostOptions options = scene.options();
        switch (breakage) {
        case NoSystemFolder:
            QVERIFY(QDir(scene.system(QStringLiteral("System"))).removeRecursively());
            break;
        case Version10_9:
            options.systemVersion = QStringLiteral("10.9");
            break;
        case UnreadableImage:
            QVERIFY(writeFile(scene.system(kJpegImage), "no picture"));
            break;
        case NoLogoFolder:
            QVERIFY(QDir(scene.system(scene.generation().logoFolder)).removeRecursively());
            break;
        case UnknownEarlierFolder:
            QVERIFY(QDir().mkpath(scene.inHome(kOldPrefs + QStringLiteral("/other"))));
            break;
        case NoArtFileTool:
            QVERIFY(useBundleWithoutTool(scene, options));
            break;
        }

        TestPlatform test(options);
        BoxDialogs dialogs;
        Platform platform{test.system, test.scheduler, dialogs, test.runner, test.desktop, test.authorization};
        installPlatform(&platform);
        BuiltinPictures::resetForTesting();
        // Everything above must be ready before startProgram, which uses the installed platform
        // and the pictures.
        const WindowsGone windowsGone;

        startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(openBox(), kBoxLimitMs);
        QMessageBox* box = openBox();
        // The newline after problem keeps the rows apart: "A problem has occurred." followed by
        // '\n' does not match a text that begins "A problem has occurred. #104".
        QVERIFY(box->text().startsWith(problem + u'\n'));
        QVERIFY(box->text().endsWith(QStringLiteral("\n\nSceneva must quit now!")));
        drainEvents();
        // After pending events have run, an open box must not yet have led to quit.
        QCOMPARE(dialogs.quits, 0);
        // Answered from the event loop, as a user's key press or click arrives.
        QTimer::singleShot(0, box, [box, answer] {
            if (answer == Return)
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.quits, 1, 5000);
        // The second drain and check catch a further quit that later events might cause.
        drainEvents();
        QCOMPARE(dialogs.quits, 1);
        QVERIFY(!openBox());

        MainWin* window = findMainWin();
        // findMainWin must find no window only in the NoSystemFolder row and one in every other
        // row.
        QCOMPARE(window != nullptr, breakage != NoSystemFolder);
        if (breakage == NoArtFileTool) {
            // The close handler emptied what the failed preview had put into the staging folder.
            const QString staging = scene.working(QStringLiteral("DefaultDesktop__Temp"));
            QVERIFY(QFileInfo(staging).isDir());
            // The folder is kept but must be empty; an empty tree list means no files or
            // subfolders are left.
            QCOMPARE(tree(staging), QStringList());
        }
    }
};

// Generates main, which creates the QApplication that the modal box and event loop need.
QTEST_MAIN(StartFailureBoxTest)
#include "StartFailureBoxTest.moc"
