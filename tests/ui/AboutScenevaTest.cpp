/*
 * Exercises the About window opened from the menu bar: its version text, its multi-line captions,
 * which keys and clicks close it, which key also asks to quit, what its links open, and that one
 * such window exists at a time. Each test starts from init, which builds a fresh UiFixture, opens
 * the main window, watches its close events through m_mainCloses and opens the About window with
 * focus. cleanup destroys the fixture and zeroes the count before the next row. The tests then
 * read the quit requests and opened URLs that the fixture's platform records.
 */
#include "UiFixture.h"

#include "ui/AboutSceneva.h"
#include "ui/LinkLabel.h"
#include "ui/MainWin.h"
#include "ui/MenuBar1.h"

#include <QAction>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {


// Counts visible top-level AboutSceneva windows. Each bool adds 1 or 0, so a window that is hidden
// but not yet destroyed does not count.
int openAboutWindows()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<AboutSceneva*>(window) && window->isVisible();
    return count;
}

} // namespace

class AboutScenevaTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new fixture for every row, so a window that one row closed or deleted does not carry
        // into the next.
        m_fixture = std::make_unique<UiFixture>();
        QVERIFY(m_fixture->isValid());
        m_main = m_fixture->openMainWin();
        QVERIFY(m_main);
        // The filter sees the main window's events before the window does, so a test can tell
        // whether a key on the About window also closed the main window.
        m_main->installEventFilter(&m_mainCloses);
        // Opens the window through the menu, as the user does; instance() then returns the window
        // this choice showed.
        MenuBar1::instance().AboutScenevaMenu()->trigger();
        m_about = AboutSceneva::instance();
        QVERIFY(m_about->isVisible());
        // Keys go where the user's focus is; the main window's shortcuts must not take them.
        QVERIFY(QTest::qWaitForWindowActive(m_about));
    }
    void cleanup()
    {
        m_fixture.reset();
        // The counter is a member that outlives the fixture, so it is zeroed here by hand.
        m_mainCloses.closes = 0;
    }

    void versionText_data()
    {
        QTest::addColumn<QList<int>>("version");
        QTest::addColumn<QString>("text");
        // A zero tweak is dropped: 2,1,0,0 gives "2.1.0 " while 2,1,0,5 keeps all four parts. The
        // trailing space is part of the expected text.
        QTest::newRow("release") << QList<int>{2, 1, 0, 0} << QStringLiteral("2.1.0 ");
        QTest::newRow("non-release") << QList<int>{2, 1, 0, 5} << QStringLiteral("2.1.0.5 ");
        QTest::newRow("two digits") << QList<int>{10, 12, 3, 0} << QStringLiteral("10.12.3 ");
    }
    void versionText()
    {
        QFETCH(QList<int>, version);
        QFETCH(QString, text);
        QCOMPARE(AboutSceneva::versionText(version[0], version[1], version[2], version[3]), text);
    }

    void showsTheBuildsVersion()
    {
        // The label must show exactly what versionText makes of the build's version macros.
        QCOMPARE(m_about->AppVersion()->text(),
                 AboutSceneva::versionText(SCENEVA_VERSION_MAJOR, SCENEVA_VERSION_MINOR, SCENEVA_VERSION_PATCH,
                                           SCENEVA_VERSION_TWEAK));
    }

    void showsMultiLineTextsAsSeparateLines()
    {
        // Embedded newlines must survive into the label text: this caption splits into exactly two
        // lines, and Label1 into six.
        QCOMPARE(m_about->StaticText6()->text().split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("In remembrance of"), QStringLiteral("my father † 08 2006.")}));
        QCOMPARE(m_about->Label1()->text().split(QLatin1Char('\n')).size(), 6);
    }

    void keysCloseTheWindowAndOnlyCtrlQQuits_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("quits");
        // Every row closes the window (the QTRY_VERIFY below); only plain Ctrl+Q also asks to
        // quit, and adding Shift is enough to stop that.
        QTest::newRow("a") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
        QTest::newRow("q") << int(Qt::Key_Q) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Shift+Q") << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    }
    void keysCloseTheWindowAndOnlyCtrlQQuits()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, quits);
        // A QPointer clears itself when the window is deleted, so !about below shows the window
        // was destroyed, not only hidden.
        QPointer<AboutSceneva> about = m_about;

        // keyClick presses the modifiers first, as a hand does; those alone must not close it.
        QTest::keyClick(about, Qt::Key(key), modifiers);

        QTRY_VERIFY(!about);
        if (quits) {
            // Quitting shows as one recorded quit request and exactly one close event on the main
            // window.
            QTRY_COMPARE(m_fixture->platform().dialogs.quitRequests, 1);
            QCOMPARE(m_mainCloses.closes, 1);
        } else {
            // Lets any late quit or close run first, so the zero counts below are final.
            drainEvents();
            QCOMPARE(m_fixture->platform().dialogs.quitRequests, 0);
            QCOMPARE(m_mainCloses.closes, 0);
            QVERIFY(m_main->isVisible());
        }
    }

    void modifierAloneLeavesItOpen_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl") << int(Qt::Key_Control);
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("Meta") << int(Qt::Key_Meta);
    }
    void modifierAloneLeavesItOpen()
    {
        // Closing on the Ctrl press would leave no way to type Ctrl+Q here.
        QFETCH(int, key);
        // The modifier is pressed and released with nothing else, the way a hand starts Ctrl+Q.
        QTest::keyPress(m_about, Qt::Key(key));
        QTest::keyRelease(m_about, Qt::Key(key));
        QVERIFY(m_about->isVisible());
    }

    void clickOnTheBackgroundCloses_data()
    {
        // Positions are in each widget's own coordinates. Each row clicks on the window's
        // background, its group box or its caption, and each must close the window without
        // quitting or opening an address.
        QTest::addColumn<QString>("target"); // empty: the window itself
        QTest::addColumn<QPoint>("position");
        QTest::newRow("window") << QString() << QPoint(320, 150);
        QTest::newRow("group box") << QStringLiteral("GroupBox1") << QPoint(200, 30);
        QTest::newRow("caption") << QStringLiteral("StaticText1") << QPoint(60, 6);
    }
    void clickOnTheBackgroundCloses()
    {
        QFETCH(QString, target);
        QFETCH(QPoint, position);
        QPointer<AboutSceneva> about = m_about;
        // An empty target means the window itself; otherwise the named child is clicked.
        QWidget* widget = target.isEmpty() ? about.data() : about->findChild<QWidget*>(target);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, position);
        QTRY_VERIFY(!about);
        drainEvents();
        QCOMPARE(m_fixture->platform().dialogs.quitRequests, 0);
        // No opened URL shows that the click did not land on a link.
        QVERIFY(m_fixture->platform().desktop.openedUrls.isEmpty());
    }

    void linksOpenTheirAddressAndLeaveTheWindowOpen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("kind");
        QTest::newRow("home page") << QStringLiteral("StaticText2") << QStringLiteral("web");
        QTest::newRow("mail") << QStringLiteral("StaticText4") << QStringLiteral("mail");
        QTest::newRow("more products") << QStringLiteral("StaticText8") << QStringLiteral("web");
        QTest::newRow("donate") << QStringLiteral("PushButton1") << QStringLiteral("donation");
    }
    void linksOpenTheirAddressAndLeaveTheWindowOpen()
    {
        QFETCH(QString, control);
        QFETCH(QString, kind);
        QWidget* widget = m_about->findChild<QWidget*>(control);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        drainEvents();

        // Held by reference so that takeFirst consumes the entries. After the first take the list
        // is empty, so whatever the main window's action opens next is the one compared.
        QList<QUrl>& opened = m_fixture->platform().desktop.openedUrls;
        QCOMPARE(opened.size(), 1);
        const QUrl url = opened.takeFirst();
        if (kind == u"donation") {
            // The donate button must open the same URL as the main window's Donate button.
            m_main->PushButton1_Action(); // the same page as the main window's Donate
            QCOMPARE(url, opened.takeFirst());
        } else {
            // The label shows the address without its scheme.
            const QString shown = qobject_cast<QLabel*>(widget)->text();
            const QString scheme = kind == u"mail" ? QStringLiteral("mailto") : QStringLiteral("https");
            QCOMPARE(url.scheme(), scheme);
            // For a mailto URL the host is empty and the path holds the whole address. For an
            // https URL whose path is only "/", chopping the slash leaves just the host, which is
            // what the label shows.
            QString address = url.host() + url.path();
            if (address.endsWith(QLatin1Char('/')))
                address.chop(1);
            QCOMPARE(address, shown);
        }
        // This link and the main window's PushButton2 must open different pages.
        if (control == u"StaticText8") {
            m_main->PushButton2_Action(); // the maker's tools page is a different one
            QVERIFY(url != opened.takeFirst());
        }
        // A link click leaves the same single About window open.
        QVERIFY(m_about->isVisible());
        QCOMPARE(openAboutWindows(), 1);
    }

    void choosingAboutAgainKeepsOneWindow()
    {
        // A second menu choice must reuse the open window, not add one.
        MenuBar1::instance().AboutScenevaMenu()->trigger();
        QCOMPARE(AboutSceneva::instance(), m_about.data());
        QCOMPARE(openAboutWindows(), 1);

        // After it has closed, the next choice opens a new one.
        m_about->close();
        // The QPointer turns null only once closing has deleted the window; only then does the
        // menu create a new one.
        QTRY_VERIFY(!m_about);
        MenuBar1::instance().AboutScenevaMenu()->trigger();
        QCOMPARE(openAboutWindows(), 1);
    }

private:
    std::unique_ptr<UiFixture> m_fixture;
    // Both pointers turn null when their window is deleted, which is what several tests check.
    QPointer<MainWin> m_main;
    QPointer<AboutSceneva> m_about;
    CloseCounter m_mainCloses;
};

// Builds the application object and runs each slot, with init and cleanup around every row.
QTEST_MAIN(AboutScenevaTest)
#include "AboutScenevaTest.moc"
