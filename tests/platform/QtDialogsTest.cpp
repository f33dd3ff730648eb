// The real message box and quit, as users meet them: every way of dismissing the box gives
// control back to the code that awaited it.

#include "support/AwaitTask.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <algorithm>
#include <functional>

namespace {

using Dismiss = std::function<void(QMessageBox*)>;
using Answer = std::function<void(QFileDialog*, const QString& path)>;

// Returns the active modal widget only if it is a message box, and null otherwise; the tests poll
// it with QTRY_VERIFY until the awaited box has opened.
QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// A dismissed box deletes itself, so none piles up over a run.
int boxesLeft()
{
    // Counts every top-level widget that is a message box, hidden or shown, so a box that was
    // closed but not yet deleted still counts; callers flush DeferredDelete events first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; }));
}

} // namespace

// Registering both std::function types lets them serve as QTest data columns read back with
// QFETCH.
Q_DECLARE_METATYPE(Dismiss)
Q_DECLARE_METATYPE(Answer)

class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // A folder's name in a message is text: markup in it is shown as written, never rendered.
    void aMessageShowsMarkupAsText_data()
    {
        // Each row runs the same markup check, through messageBox when false and through confirm
        // when true.
        QTest::addColumn<bool>("confirm");
        QTest::newRow("message") << false;
        QTest::newRow("question") << true;
    }
    void aMessageShowsMarkupAsText()
    {
        QFETCH(bool, confirm);
        QtDialogs dialogs;
        // If rendered as rich text, this name would draw a large red heading, which the pixel scan
        // below looks for.
        const QString name = QStringLiteral("<h1><font color=\"#ff0000\">PASSWORD EXPIRED</font></h1>");
        const QString text = QStringLiteral("The folder “%1” holds no Mac OS X 10.5–10.8 system.").arg(name);
        // Dialogs is taken by reference, because the local dialogs outlives the task, and text by
        // value, so the coroutine frame holds its own copy; calling the lambda runs it up to its
        // co_await.
        auto caller = [](Dialogs& dialogs, QString text, bool confirm) -> QCoro::Task<> {
            if (confirm)
                co_await dialogs.confirm(text, QStringLiteral("Go on"));
            else
                co_await dialogs.messageBox(text);
        };
        QCoro::Task<> task = caller(dialogs, text, confirm);
        QTRY_VERIFY(openBox());
        QMessageBox* box = openBox();
        // Plain-text format together with the exact text shows the name was neither rendered nor
        // escaped.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), text);
        // What it looks like: the tags are there to read, and nothing is red.
        const QImage shown = box->grab().toImage();
        // Scans every pixel for a strong red (red above 200, green and blue below 80), stopping at
        // the first hit; rendered red text would pass these thresholds.
        bool red = false;
        for (int y = 0; y < shown.height() && !red; ++y) {
            for (int x = 0; x < shown.width() && !red; ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                red = pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
            }
        }
        QVERIFY(!red);
        // Closing the box must resume the awaiting task, or awaitTask fails after 5000 ms.
        box->close();
        QVERIFY(awaitTask(std::move(task), 5000));
    }

    // Five ways out: two keys, the OK button, the close button and deleting the box while it is
    // open.
    void messageBoxResumesItsCallerHoweverItIsDismissed_data()
    {
        QTest::addColumn<Dismiss>("dismiss");
        QTest::newRow("Return") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::newRow("Escape") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QTest::newRow("OK clicked") << Dismiss([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        QTest::newRow("close button") << Dismiss([](QMessageBox* box) { box->close(); });
        // The box vanishing with no button chosen must still resume the caller.
        QTest::newRow("deleted while open") << Dismiss([](QMessageBox* box) { delete box; });
    }
    void messageBoxResumesItsCallerHoweverItIsDismissed()
    {
        QFETCH(Dismiss, dismiss);
        QtDialogs dialogs;
        const QString text = QStringLiteral("A problem has occurred. #104\n\nSceneva must quit now!");
        // The 1 ms ticker counts timer events, to show the loop keeps turning while the box is
        // open.
        bool resumed = false;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);

        // resumed is set only after co_await returns, so it stays false until the box is
        // dismissed.
        auto caller = [](Dialogs& dialogs, QString text, bool& resumed) -> QCoro::Task<> {
            co_await dialogs.messageBox(text);
            resumed = true;
        };
        QCoro::Task<> task = caller(dialogs, text, resumed);

        QTRY_VERIFY(openBox());
        QMessageBox* box = openBox();
        QCOMPARE(box->text(), text);
        QVERIFY(box->isModal());
        // The box is awaited, not run in a nested loop: the program's timers keep turning.
        const int ticksBefore = ticks;
        // Waiting for more than two new ticks shows timers fire while the box is open; QTRY_VERIFY
        // processes events as it polls.
        QTRY_VERIFY(ticks > ticksBefore + 2);
        // The open box alone must not resume the caller.
        QVERIFY(!resumed);

        // Dismissed from the event loop, as a user's key press or click arrives.
        QTimer::singleShot(0, box, [&dismiss, box] { dismiss(box); });
        // The single shot above has the box as its context, so it runs from the event loop that
        // awaitTask turns, with a 5000 ms limit.
        QVERIFY(awaitTask(std::move(task), 5000));
        QVERIFY(resumed);
        // Deletes scheduled with deleteLater are carried out now, so a box that deleted itself no
        // longer counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openBox());
        QCOMPARE(boxesLeft(), 0);
    }

    // The real save dialog: a chosen name comes back to the awaiting code, every other way out
    // comes back empty, and the program's timers keep turning while it is open.
    void saveFileNameResumesItsCallerWithTheAnswer_data()
    {
        // answer acts on the dialog with the path to choose; chosen says whether that path must
        // come back.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("name typed, Save") << Answer([](QFileDialog* dialog, const QString& path) {
            // Selects the full path as the file name, then calls the dialog's accept slot through
            // the meta-object by name.
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }) << true;
        QTest::newRow("Cancel") << Answer([](QFileDialog* dialog, const QString&) { dialog->reject(); }) << false;
        QTest::newRow("Escape") << Answer([](QFileDialog* dialog, const QString&) { QTest::keyClick(dialog, Qt::Key_Escape); }) << false;
        QTest::newRow("close button") << Answer([](QFileDialog* dialog, const QString&) { dialog->close(); }) << false;
    }
    void saveFileNameResumesItsCallerWithTheAnswer()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, chosen);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The file name holds a space and matches the suggested name passed to saveFileName.
        const QString path = folder.filePath(QStringLiteral("Login Window.png"));
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        // The sentinel tells a caller that never resumed apart from one that resumed with an empty
        // name.
        QString result = QStringLiteral("<not resumed>");
        // result is a reference into this test's frame, which outlives the task awaited below.
        auto caller = [](Dialogs& dialogs, QString& result) -> QCoro::Task<> {
            result = co_await dialogs.saveFileName(QStringLiteral("Save as PNG"), QStringLiteral("Login Window.png"));
        };
        QCoro::Task<> task = caller(dialogs, result);

        // The save dialog must be the active modal widget before it can be checked and answered.
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save as PNG"));
        // AcceptSave is the save mode of the dialog, as opposed to opening a file.
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);

        // The answer runs from the event loop with the dialog as context, as a user's input would
        // arrive.
        QTimer::singleShot(0, dialog, [&answer, dialog, path] { answer(dialog, path); });
        QVERIFY(awaitTask(std::move(task), 5000));
        // An accepted name comes back as the full path; Cancel, Escape and close all give an empty
        // string.
        QCOMPARE(result, chosen ? path : QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After deferred deletes, no modal widget remains.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The question before a step the user must mean: only its own button says yes; Cancel, Escape,
    // Return (Cancel is the default) and closing the box all say no. The question about a backup
    // found elsewhere has using it as its default: there Return says yes, and its other button,
    // Escape and closing say no.
    void questionsSayYesOnlyForTheirButton_data()
    {
        // offer chooses offerFoundBackup when true and confirm when false; expected is the answer
        // the caller must get.
        QTest::addColumn<bool>("offer");
        QTest::addColumn<Dismiss>("answer");
        QTest::addColumn<bool>("expected");
        // Builds a dismissal that clicks each button labelled exactly text; if no label matches,
        // nothing is clicked and awaitTask fails after 5000 ms.
        const auto clicking = [](QString text) {
            return Dismiss([text](QMessageBox* box) {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == text)
                        button->click();
                }
            });
        };
        const Dismiss returnKey([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        const Dismiss escape([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        const Dismiss closed([](QMessageBox* box) { box->close(); });
        // In confirm, only the button named by its second argument says yes.
        QTest::newRow("accept clicked") << false << clicking(QStringLiteral("Take Fresh Backup")) << true;
        QTest::newRow("Cancel clicked") << false << Dismiss([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); })
                                        << false;
        QTest::newRow("Return") << false << returnKey << false;
        QTest::newRow("Escape") << false << escape << false;
        QTest::newRow("closed") << false << closed << false;
        QTest::newRow("deleted while open") << false << Dismiss([](QMessageBox* box) { delete box; }) << false;
        // For the found backup, both button labels come from QtDialogs itself, so the rows follow
        // its wording.
        QTest::newRow("offer: use clicked") << true << clicking(QtDialogs::useFoundBackupText()) << true;
        QTest::newRow("offer: new backup clicked") << true << clicking(QtDialogs::takeNewBackupText()) << false;
        QTest::newRow("offer: Return") << true << returnKey << true;
        QTest::newRow("offer: Escape") << true << escape << false;
        QTest::newRow("offer: closed") << true << closed << false;
    }
    void questionsSayYesOnlyForTheirButton()
    {
        QFETCH(bool, offer);
        QFETCH(Dismiss, answer);
        QFETCH(bool, expected);
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        // The inner task is created first and runs up to its co_await, which opens the box.
        QCoro::Task<bool> task = offer ? dialogs.offerFoundBackup(QStringLiteral("Back up?"), "/found")
                                       : dialogs.confirm(QStringLiteral("Back up?"), QStringLiteral("Take Fresh Backup"));
        // The shared optional stays empty until the inner answer arrives; sharing it with the
        // coroutine frame keeps it valid whatever order the two are destroyed in.
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda is called at once and takes the task and the result by value, so both live in
        // its coroutine frame.
        auto caller = [](QCoro::Task<bool> inner, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await std::move(inner);
        }(std::move(task), result);
        QTRY_VERIFY(openBox());
        QMessageBox* box = openBox();
        QCOMPARE(box->text(), QStringLiteral("Back up?"));
        QVERIFY(box->isModal());
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);
        // Before the dismissal, no answer has come back.
        QVERIFY(!result->has_value());
        QTimer::singleShot(0, box, [&answer, box] { answer(box); });
        QVERIFY(awaitTask(std::move(caller), 5000));
        // value_or(!expected) makes an empty result fail the comparison as well.
        QCOMPARE(result->value_or(!expected), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxesLeft(), 0);
    }

    // The real folder dialog: the folder the user picks comes back as its path; a cancel or a
    // closed dialog comes back empty; the program's timers turn while it is open.
    void chooseFolderGivesTheFolderOrNothing_data()
    {
        // pick selects the folder when true and cancels when false.
        QTest::addColumn<bool>("pick");
        QTest::newRow("folder picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseFolderGivesTheFolderOrNothing()
    {
        QFETCH(bool, pick);
        QTemporaryDir dir;
        // The folder name holds a space, and the whole path must come back unchanged.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Macintosh HD")));
        const QString folder = dir.path() + QStringLiteral("/Macintosh HD");
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        // The outer optional stays empty until the caller resumes; the inner one is empty when the
        // dialog yields no folder, so "not resumed" and "nothing chosen" differ.
        auto result = std::make_shared<std::optional<std::optional<std::filesystem::path>>>();
        // The generic parameter takes the shared_ptr by value, keeping the result alive in the
        // coroutine frame.
        auto caller = [](Dialogs& dialogs, auto out) -> QCoro::Task<> {
            *out = co_await dialogs.chooseFolder(QStringLiteral("Choose"));
        }(dialogs, result);
        QFileDialog* dialog = nullptr;
        // The assignment sits inside the polled condition, so dialog holds the file dialog once it
        // is found.
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        // Directory mode makes the dialog pick folders rather than files.
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);
        QVERIFY(!result->has_value());
        QTimer::singleShot(0, dialog, [dialog, pick, folder] {
            // Both branches run from the event loop with the dialog as context.
            if (pick) {
                // The user has gone into the folder and chosen it.
                dialog->setDirectory(folder);
                // The cast reaches accept through QDialog's public declaration; since accept is
                // virtual, the file dialog's own accept still runs.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        QVERIFY(awaitTask(std::move(caller), 5000));
        QVERIFY(result->has_value());
        // A pick must give the folder's exact path, and a cancel an empty inner optional.
        if (pick)
            QCOMPARE(QString::fromStdString(result->value().value_or("").native()), folder);
        else
            QVERIFY(!result->value().has_value());
        // Deferred deletes run first, so no dialog remains as the active modal widget.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void quitEndsTheRunningEventLoopWithCodeZero()
    {
        QtDialogs dialogs;
        // A local loop stands in for the running event loop that quit must end.
        QEventLoop loop;
        // quit is called from inside the loop, so exec is already running when it takes effect.
        QTimer::singleShot(0, &loop, [&dialogs] { dialogs.quit(); });
        // If quit does nothing, this timer ends the loop with code 1 after 5000 ms, and the
        // comparison fails instead of hanging.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
