#include "MenuBar1.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

MenuBar1& MenuBar1::instance()
{
    // Deliberately never deleted: the menu is a widget, and widgets must not be destroyed after
    // the application object, which a static's destructor would do.
    static MenuBar1* menuBar = new MenuBar1();
    return *menuBar;
}

MenuBar1::MenuBar1()
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
}

void MenuBar1::Untitled0()
{
    m_Sceneva = new QMenu(QStringLiteral("Sceneva"));
    m_Sceneva->setObjectName(QStringLiteral("Sceneva"));
    m_Sceneva->menuAction()->setObjectName(QStringLiteral("Sceneva"));

    m_AboutScenevaMenu = new QAction(QStringLiteral("About Sceneva ..."), m_Sceneva);
    m_AboutScenevaMenu->setObjectName(QStringLiteral("AboutScenevaMenu"));
    m_AboutScenevaMenu->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    m_AboutScenevaMenu->setMenuRole(QAction::AboutRole);
    m_Sceneva->addAction(m_AboutScenevaMenu);

    m_Sep = m_Sceneva->addSeparator();
    m_Sep->setObjectName(QStringLiteral("Sep"));

    // Off the Mac a volume outlives system updates, after which its first backup is no longer
    // the system's own artwork.
    m_FreshBackupMenu = new QAction(QStringLiteral("Take Fresh Backup…"), m_Sceneva);
    m_FreshBackupMenu->setObjectName(QStringLiteral("FreshBackupMenu"));
    m_Sceneva->addAction(m_FreshBackupMenu);
    m_Sep2 = m_Sceneva->addSeparator();
    m_Sep2->setObjectName(QStringLiteral("Sep2"));

    m_FileQuit = new QAction(QStringLiteral("Quit"), m_Sceneva);
    m_FileQuit->setObjectName(QStringLiteral("FileQuit"));
    // Spelled out: the platform themes without an X11 key scheme have no binding for
    // QKeySequence::Quit.
    m_FileQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    m_FileQuit->setMenuRole(QAction::QuitRole);
    m_Sceneva->addAction(m_FileQuit);
    connect(m_FileQuit, &QAction::triggered, this, &MenuBar1::quitCommand);
}

void MenuBar1::attachTo(QMenuBar* bar) const
{
    bar->addMenu(m_Sceneva);
}

void MenuBar1::quitCommand()
{
    QApplication::closeAllWindows();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool anyOpen = std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        return window->isVisible() && !qobject_cast<QMenu*>(window);
    });
    if (!anyOpen)
        platform().dialogs.quit();
}
