// The real message box and quit, as users meet them: every way of dismissing the box gives
// control back to the code that awaited it.

#include "support/AwaitTask.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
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

    // The question before a step the user must mean: only its own button says yes; Cancel, Escape,
    // Return (Cancel is the default) and closing the box all say no.
    void confirmSaysYesOnlyForItsButton_data()
    {
        QTest::addColumn<Dismiss>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("accept clicked") << Dismiss([](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == u"Take Fresh Backup")
                    button->click();
            }
        }) << true;
        QTest::newRow("Cancel clicked") << Dismiss([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); })
                                        << false;
        QTest::newRow("Return") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }) << false;
        QTest::newRow("Escape") << Dismiss([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }) << false;
        QTest::newRow("closed") << Dismiss([](QMessageBox* box) { box->close(); }) << false;
        QTest::newRow("deleted while open") << Dismiss([](QMessageBox* box) { delete box; }) << false;
    }
    void confirmSaysYesOnlyForItsButton()
    {
        QFETCH(Dismiss, answer);
        QFETCH(bool, expected);
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        QCoro::Task<bool> task = dialogs.confirm(QStringLiteral("Back up?"), QStringLiteral("Take Fresh Backup"));
        auto result = std::make_shared<std::optional<bool>>();
        auto caller = [](QCoro::Task<bool> inner, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await std::move(inner);
        }(std::move(task), result);
        QTRY_VERIFY(openBox());
        QMessageBox* box = openBox();
        QCOMPARE(box->text(), QStringLiteral("Back up?"));
        QVERIFY(box->isModal());
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);
        QVERIFY(!result->has_value());
        QTimer::singleShot(0, box, [&answer, box] { answer(box); });
        QVERIFY(awaitTask(std::move(caller), 5000));
        QCOMPARE(result->value_or(!expected), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxesLeft(), 0);
    }

    // The real folder dialog: the folder the user picks comes back as its path; a cancel or a
    // closed dialog comes back empty; the program's timers turn while it is open.
    void chooseFolderGivesTheFolderOrNothing_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("folder picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseFolderGivesTheFolderOrNothing()
    {
        QFETCH(bool, pick);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Macintosh HD")));
        const QString folder = dir.path() + QStringLiteral("/Macintosh HD");
        QtDialogs dialogs;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        auto result = std::make_shared<std::optional<std::optional<std::filesystem::path>>>();
        auto caller = [](Dialogs& dialogs, auto out) -> QCoro::Task<> {
            *out = co_await dialogs.chooseFolder(QStringLiteral("Choose"));
        }(dialogs, result);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        const int ticksBefore = ticks;
        QTRY_VERIFY(ticks > ticksBefore + 2);
        QVERIFY(!result->has_value());
        QTimer::singleShot(0, dialog, [dialog, pick, folder] {
            if (pick) {
                // The user has gone into the folder and chosen it.
                dialog->setDirectory(folder);
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        QVERIFY(awaitTask(std::move(caller), 5000));
        QVERIFY(result->has_value());
        if (pick)
            QCOMPARE(QString::fromStdString(result->value().value_or("").native()), folder);
        else
            QVERIFY(!result->value().has_value());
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
