/*
 * Checks the main window as it first opens and what its controls do. Each test opens its window
 * through a fresh UiFixture, whose recording fakes for dialogs and the desktop let the tests count
 * messages, opened addresses, quit requests and bring-to-front calls. One test checks the
 * geometry, text, font and visibility of every named control on each tab. Others cover the
 * placeholder pictures that decide whether Set is enabled, the link buttons, the menus, the About
 * window and the quit sequence. Snapshot captures what a user can see, so a test can show that an
 * action changed nothing else.
 */
#include "UiFixture.h"

#include "platform/Picture.h"
#include "ui/AboutSceneva.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "platform/RepeatingTimer.h"
#include "ui/MenuBar1.h"
#include "ui/ProgressWheel.h"
#include "ui/RoundRectangle.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Marks a control that shows on both tabs, while 0 and 1 name a single tab.
constexpr int kBothPages = -1;

// Gives the text of labels and push buttons, and an empty string for any other widget, so a
// snapshot can hold any control.
QString textOf(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    return {};
}

// What a user can see of the window, to tell that an action changed nothing.
struct Snapshot {
    QStringList controls;
    int tab = -1;
    bool operator==(const Snapshot&) const = default;
};

// A control is recorded by its name, its text, whether it is visible and enabled, and the address
// of the picture it shows. Unnamed children, such as a tab widget's inner parts, are skipped.
// Because the address is recorded, putting in a different Picture with the same pixels counts as a
// change.
Snapshot snapshot(MainWin* window)
{
    Snapshot result;
    result.tab = window->TabMenu()->currentIndex();
    for (QWidget* control : window->centralWidget()->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty())
            continue;
        const void* picture = nullptr;
        if (auto* well = qobject_cast<ImageWell*>(control))
            picture = well->picture().get();
        if (auto* canvas = qobject_cast<Canvas*>(control))
            picture = canvas->backdrop().get();
        result.controls << QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(control->objectName(), textOf(control))
                               .arg(control->isVisible())
                               .arg(control->isEnabled())
                               .arg(quintptr(picture));
    }
    return result;
}


} // namespace

class MainWinTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<UiFixture>();
        QVERIFY(m_fixture->isValid());
    }
    void cleanup() { m_fixture.reset(); }

    // One row per named control. It gives the tab it shows on, its text, its visible and enabled
    // state, its rectangle in window coordinates, and its font pixel size and weight, where it
    // shows text.
    void startsWithEveryControlInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page"); // the tab it is shown on, or kBothPages
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("fontSize"); // in window units; 0 where no text is shown
        QTest::addColumn<bool>("bold");

        const auto row = [](const char* name, int page, const QString& text, bool visible, bool enabled,
                            QRect rect, int fontSize = 0, bool bold = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << page << text << visible << enabled << rect
                                << fontSize << bold;
        };
        row("TabMenu", kBothPages, {}, true, true, {20, 14, 600, 230}, 12);
        row("IWCur", 0, {}, true, true, {44, 68, 266, 170});
        row("IWNew", 0, {}, true, true, {330, 68, 266, 170});
        row("StaticText1", 0, "Current Login image", true, true, {44, 49, 266, 20}, 12, true);
        row("StaticText2", 0, "New Login image", true, true, {330, 49, 266, 20}, 12, true);
        row("RoundRectangle1", 1, {}, true, true, {44, 57, 266, 150});
        row("LogoCurBG", 1, {}, true, true, {128, 94, 98, 98});
        row("LogoCur", 1, {}, true, true, {132, 98, 90, 90});
        row("StaticText4", 1, "Current Login logo", true, true, {77, 70, 200, 20}, 12, true);
        row("RoundRectangle2", 1, {}, true, true, {330, 57, 266, 150});
        row("LogoNewBG", 1, {}, true, true, {418, 94, 98, 98});
        row("LogoNew", 1, {}, true, true, {422, 98, 90, 90});
        row("StaticText3", 1, "New Login logo", true, true, {367, 70, 200, 20}, 12, true);
        row("ButtonNoLogo", 1, "Don't use a logo", true, true, {230, 214, 180, 20}, 12);
        row("Rectangle1", kBothPages, {}, true, true, {260, 260, 120, 24});
        // The status text and the wheel exist from the start, hidden until a job runs.
        row("StatusText", kBothPages, "Changing ...", false, true, {270, 262, 100, 20}, 14, true);
        row("PWheel", kBothPages, {}, false, true, {262, 264, 16, 16});
        row("ResetButton", kBothPages, "Reset to default image", true, true, {98, 261, 150, 20}, 12);
        // Set starts disabled because nothing new has been chosen yet.
        row("SetButton", kBothPages, "Set new Login image", true, false, {392, 261, 150, 20}, 12);
        row("PushButton1", kBothPages, "Donate", true, true, {554, 261, 75, 18}, 11);
        row("PushButton2", kBothPages, "More tools", true, true, {11, 261, 75, 18}, 11);
        row("Canvas1", kBothPages, {}, true, true, {150, 8, 16, 16});
        row("PreviewLink", kBothPages, "Preview Login Window", true, true, {460, 16, 156, 18}, 11);
    }
    void startsWithEveryControlInPlace()
    {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(QRect, rect);
        QFETCH(int, fontSize);
        QFETCH(bool, bold);

        // The open sequence only fills the current-artwork previews, so this is also the state
        // at creation.
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        QWidget* control = window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(window->TabMenu()->currentIndex(), 0);
        QCOMPARE(textOf(control), text);
        QCOMPARE(control->isEnabled(), enabled);
        // A font size of 0 marks a control without text, so its font is not checked.
        if (fontSize) {
            QCOMPARE(control->font().pixelSize(), fontSize);
            QCOMPARE(control->font().bold(), bold);
        }

        // Visibility and place are checked on both tabs. A single-page control must be hidden on
        // the other tab even when its own visible flag is true.
        for (int tab : {0, 1}) {
            window->TabMenu()->setCurrentIndex(tab);
            const bool shownHere = page == kBothPages || page == tab;
            QCOMPARE(control->isVisible(), visible && shownHere);
            if (shownHere)
                QCOMPARE(windowRect(window, control), rect);
            // Labels are opaque: the window background fills their box, also over a grey frame.
            if (shownHere && visible && qobject_cast<QLabel*>(control)) {
                // The pixel just inside the top-left corner must be the label's window colour. If
                // it showed through, this pixel would be the frame or the page behind.
                const QImage shot = window->centralWidget()->grab().toImage();
                const QColor corner = shot.pixelColor(rect.topLeft() + QPoint(1, 1));
                QCOMPARE(corner, control->palette().color(QPalette::Window));
            }
        }
    }

    void appliesTheWindowProperties()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Sceneva"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->centralWidget()->size(), QSize(640, 300));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->Timer1()->isActive());
        QCOMPARE(window->Timer1()->interval().count(), 1000);
        QCOMPARE(MainWin::instance(), window);
    }

    void namesEveryButtonAndDropTargetForAssistiveTools()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        // The buttons and the two drop targets for the new picture and the new logo. Each must
        // give a non-empty accessible name, and the failure message names the control.
        const QList<QWidget*> controls{window->SetButton(), window->ResetButton(), window->ButtonNoLogo(),
                                       window->PushButton1(), window->PushButton2(), window->IWNew(),
                                       window->RoundRectangle2()};
        for (QWidget* control : controls) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    void showsTheSharedPlaceholderInstances()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        QVERIFY(BuiltinPictures::NoIMG());
        QVERIFY(BuiltinPictures::NoLG());
        // These compare Picture pointers, so the window must show the shared placeholder objects
        // themselves, not copies of them.
        QCOMPARE(window->IWNew()->picture(), BuiltinPictures::NoIMG());
        QCOMPARE(window->LogoNew()->backdrop(), BuiltinPictures::NoLG());
        QCOMPARE(window->Canvas1()->backdrop(), BuiltinPictures::Dravik_Logo16x16());
    }

    // The rows cover every combination of a new image and a new logo. On each tab, Set must be
    // enabled only when that tab's own new picture has been set.
    void tabSwitchFollowsEachPagesNewPicture_data()
    {
        QTest::addColumn<bool>("newImage");
        QTest::addColumn<bool>("newLogo");
        QTest::newRow("neither") << false << false;
        QTest::newRow("image only") << true << false;
        QTest::newRow("logo only") << false << true;
        QTest::newRow("both") << true << true;
    }
    void tabSwitchFollowsEachPagesNewPicture()
    {
        QFETCH(bool, newImage);
        QFETCH(bool, newLogo);
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        // Copies of the placeholders: the same pixels, but not the placeholder instance.
        if (newImage)
            window->IWNew()->setPicture(makePicture(*BuiltinPictures::NoIMG()));
        if (newLogo)
            window->LogoNew()->setBackdrop(makePicture(*BuiltinPictures::NoLG()));

        window->TabMenu()->setCurrentIndex(1);
        QCOMPARE(window->SetButton()->text(), QStringLiteral("Set new Login logo"));
        QCOMPARE(window->ResetButton()->text(), QStringLiteral("Reset to default logo"));
        QCOMPARE(window->SetButton()->isEnabled(), newLogo);
        QVERIFY(window->ResetButton()->isEnabled());

        window->TabMenu()->setCurrentIndex(0);
        QCOMPARE(window->SetButton()->text(), QStringLiteral("Set new Login image"));
        QCOMPARE(window->ResetButton()->text(), QStringLiteral("Reset to default image"));
        QCOMPARE(window->SetButton()->isEnabled(), newImage);
        QVERIFY(window->ResetButton()->isEnabled());
        QVERIFY(!window->StatusText()->isVisible());
        QVERIFY(!window->PWheel()->isVisible());

        // A job puts the placeholder back; the page then has no new picture again.
        window->IWNew()->setPicture(BuiltinPictures::NoIMG());
        window->TabMenu()->setCurrentIndex(1);
        window->TabMenu()->setCurrentIndex(0);
        QVERIFY(!window->SetButton()->isEnabled());
    }

    void placeholderThatFailsToLoadKeepsSetButtonDisabled()
    {
        // A bundle whose Resources folder holds none of the pictures.
        QTemporaryDir bundle;
        QVERIFY(QDir().mkpath(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS")));
        const QString resources = bundle.path() + QStringLiteral("/Sceneva.app/Contents/Resources");
        QVERIFY(QDir().mkpath(resources));
        m_fixture.reset();
        // The fixture is rebuilt with a program path inside an empty bundle. Only this test sees
        // the pictures fail to load.
        m_fixture = std::make_unique<UiFixture>(bundle.path() + QStringLiteral("/Sceneva.app/Contents/MacOS/Sceneva"));

        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        // When a placeholder fails to load, the well and the canvas hold no picture at all, and
        // Set stays disabled on both tabs instead of treating the empty well as a choice.
        QVERIFY(!window->IWNew()->picture());
        QVERIFY(!window->LogoNew()->backdrop());
        window->TabMenu()->setCurrentIndex(1);
        QVERIFY(!window->SetButton()->isEnabled());
        window->TabMenu()->setCurrentIndex(0);
        QVERIFY(!window->SetButton()->isEnabled());

        // The file turning up later loads on the next request, but the empty well still shows
        // no chosen picture.
        QVERIFY(QFile::copy(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources/NoIMG.jpg"),
                            resources + QStringLiteral("/NoIMG.jpg")));
        window->TabMenu()->setCurrentIndex(1);
        window->TabMenu()->setCurrentIndex(0);
        // After the copy, the placeholder loads when next asked for. The well still holds no
        // picture, which is not the placeholder, yet Set must stay disabled.
        QVERIFY(BuiltinPictures::NoIMG());
        QVERIFY(!window->SetButton()->isEnabled());
    }

    void linkButtonsOpenTheirAddressAndChangeNothingElse_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Donate") << QStringLiteral("PushButton1");
        QTest::newRow("More tools") << QStringLiteral("PushButton2");
    }
    void linkButtonsOpenTheirAddressAndChangeNothingElse()
    {
        QFETCH(QString, button);
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        auto* pushButton = window->findChild<QPushButton*>(button);
        QVERIFY(pushButton);
        // Snapshot taken before the click. Afterwards the window must look the same, with exactly
        // one address opened, and no message or quit request.
        const Snapshot before = snapshot(window);

        QTest::mouseClick(pushButton, Qt::LeftButton);
        // Any queued events from the click are run before the results are read.
        drainEvents();

        const QList<QUrl>& opened = m_fixture->platform().desktop.openedUrls;
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        QVERIFY(snapshot(window) == before);
        QVERIFY(m_fixture->platform().dialogs.messages.isEmpty());
        QCOMPARE(m_fixture->platform().dialogs.quitRequests, 0);
    }

    void linkButtonsOpenDifferentPages()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        window->PushButton1_Action();
        window->PushButton2_Action();
        const QList<QUrl>& opened = m_fixture->platform().desktop.openedUrls;
        QCOMPARE(opened.size(), 2);
        // Each link button opens its own address.
        QVERIFY(opened.at(0) != opened.at(1));
    }

    void menuHoldsAboutFreshBackupAndQuitInOrder()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        MenuBar1& menuBar = MenuBar1::instance();
        QCOMPARE(menuBar.Sceneva()->title(), QStringLiteral("Sceneva"));

        // The Sceneva menu holds exactly five items in order: About, a separator named Sep, Fresh
        // Backup, an unnamed separator, and Quit. Every item must be enabled.
        const QList<QAction*> items = menuBar.Sceneva()->actions();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(0)->objectName(), QStringLiteral("AboutScenevaMenu"));
        QCOMPARE(items.at(0)->text(), QStringLiteral("About Sceneva ..."));
        QCOMPARE(items.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(items.at(1)->objectName(), QStringLiteral("Sep"));
        QVERIFY(items.at(1)->isSeparator());
        QCOMPARE(items.at(2)->objectName(), QStringLiteral("FreshBackupMenu"));
        QCOMPARE(items.at(2)->text(), QStringLiteral("Take Fresh Backup…"));
        QVERIFY(items.at(3)->isSeparator());
        QCOMPARE(items.at(4)->objectName(), QStringLiteral("FileQuit"));
        QCOMPARE(items.at(4)->text(), QStringLiteral("Quit"));
        QCOMPARE(items.at(4)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        for (QAction* item : items)
            QVERIFY(item->isEnabled());

        // The window's bar shows the shared menus and nothing else.
        const QList<QAction*> bar = window->menuBar()->actions();
        // The window's own menu bar holds the Sceneva and View menus of the shared MenuBar1, in
        // that order, and nothing else.
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar.first()->menu(), menuBar.Sceneva());
        QCOMPARE(bar.last()->menu(), menuBar.View());
    }

    void aboutShortcutOpensTheAboutWindowOnce()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        window->activateWindow();
        // The shortcut is sent through the window, so the window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Counts About windows that are top-level and visible.
        const auto aboutWindows = [] {
            int count = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                count += qobject_cast<AboutSceneva*>(top) && top->isVisible();
            return count;
        };
        // The shortcut, and then the menu item, each ask for About. The count must stay at one: a
        // second request must not open another window.
        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(aboutWindows(), 1);
        MenuBar1::instance().AboutScenevaMenu()->trigger();
        QCOMPARE(aboutWindows(), 1);
    }

    void quitClosesTheMainWindowWhichEndsTheProgramOnce()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        // CloseCounter filters the window's events, so it can count how many close events reach
        // it.
        CloseCounter counter;
        window->installEventFilter(&counter);

        MenuBar1::instance().FileQuit()->trigger();
        // Quit closes the window, and the close leads to exactly one quit request. The test polls
        // because that may happen after later event loop turns.
        QTRY_COMPARE(m_fixture->platform().dialogs.quitRequests, 1);
        QCOMPARE(counter.closes, 1);

        // A second close while the close sequence runs must not start it again.
        window->close();
        drainEvents();
        QCOMPARE(m_fixture->platform().dialogs.quitRequests, 1);
    }

    // The wheel spins only while shown: not at start, yes after show, and not after hide again.
    void progressWheelTurnsOnlyWhileShown()
    {
        MainWin* window = m_fixture->openMainWin();
        QVERIFY(window);
        QVERIFY(!window->PWheel()->isSpinning());
        window->PWheel()->show();
        QVERIFY(window->PWheel()->isSpinning());
        window->PWheel()->hide();
        QVERIFY(!window->PWheel()->isSpinning());
    }

private:
    std::unique_ptr<UiFixture> m_fixture;
};

QTEST_MAIN(MainWinTest)
#include "MainWinTest.moc"
