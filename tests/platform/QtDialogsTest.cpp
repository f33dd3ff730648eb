// The real message box and quit, as users meet them: every way of dismissing the box gives
// control back to the code that awaited it.

#include "support/AwaitTask.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

using Dismiss = std::function<void(QMessageBox*)>;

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
