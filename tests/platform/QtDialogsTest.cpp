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
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

using Dismiss = std::function<void(QMessageBox*)>;
using Answer = std::function<void(QFileDialog*, const QString& path)>;

QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// A dismissed box deletes itself, so none piles up over a run.
int boxesLeft()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; }));
}

} // namespace

Q_DECLARE_METATYPE(Dismiss)
Q_DECLARE_METATYPE(Answer)

class QtDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxResumesItsCallerHoweverItIsDismissed_data()
    {
        QTest::addColumn<Dismiss>("dismiss");
        QTest::newRow("Return") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::newRow("Escape") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QTest::newRow("OK clicked") << Dismiss([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        QTest::newRow("close button") << Dismiss([](QMessageBox* box) { box->close(); });
        QTest::newRow("deleted while open") << Dismiss([](QMessageBox* box) { delete box; });
    }
    void messageBoxResumesItsCallerHoweverItIsDismissed()
    {
        QFETCH(Dismiss, dismiss);
        QtDialogs dialogs;
        const QString text = QStringLiteral("A problem has occurred. #104\n\nSceneva must quit now!");
        bool resumed = false;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);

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
        QTRY_VERIFY(ticks > ticksBefore + 2);
        QVERIFY(!resumed);

        // Dismissed from the event loop, as a user's key press or click arrives.
        QTimer::singleShot(0, box, [&dismiss, box] { dismiss(box); });
        QVERIFY(awaitTask(std::move(task), 5000));
        QVERIFY(resumed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openBox());
        QCOMPARE(boxesLeft(), 0);
    }

    // The real save dialog: a chosen name comes back to the awaiting code, every other way out
    // comes back empty, and the program's timers keep turning while it is open.
    void saveFileNameResumesItsCallerWithTheAnswer_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("name typed, Save") << Answer([](QFileDialog* dialog, const QString& path) {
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
        const QString path = folder.filePath(QStringLiteral("Login Window.png"));
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        QString result = QStringLiteral("<not resumed>");
        auto caller = [](Dialogs& dialogs, QString& result) -> QCoro::Task<> {
            result = co_await dialogs.saveFileName(QStringLiteral("Save as PNG"), QStringLiteral("Login Window.png"));
        };
        QCoro::Task<> task = caller(dialogs, result);

        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save as PNG"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);

        QTimer::singleShot(0, dialog, [&answer, dialog, path] { answer(dialog, path); });
        QVERIFY(awaitTask(std::move(task), 5000));
        QCOMPARE(result, chosen ? path : QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void quitEndsTheRunningEventLoopWithCodeZero()
    {
        QtDialogs dialogs;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&dialogs] { dialogs.quit(); });
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
    }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
