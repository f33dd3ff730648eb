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

    m_FileQuit = new QAction(QStringLiteral("Quit"), m_Sceneva);
    m_FileQuit->setObjectName(QStringLiteral("FileQuit"));
    // Spelled out: the platform themes without an X11 key scheme have no binding for
    // QKeySequence::Quit.
    m_FileQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    m_FileQuit->setMenuRole(QAction::QuitRole);
    m_Sceneva->addAction(m_FileQuit);
    connect(m_FileQuit, &QAction::triggered, this, &MenuBar1::quitCommand);

    m_View = new QMenu(QStringLiteral("View"));
    m_View->setObjectName(QStringLiteral("View"));
    m_View->menuAction()->setObjectName(QStringLiteral("View"));
    m_PreviewLoginWindowMenu = new QAction(QStringLiteral("Preview Login Window"), m_View);
    m_PreviewLoginWindowMenu->setObjectName(QStringLiteral("PreviewLoginWindowMenu"));
    m_PreviewLoginWindowMenu->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    m_View->addAction(m_PreviewLoginWindowMenu);
}

void MenuBar1::attachTo(QMenuBar* bar) const
{
    bar->addMenu(m_Sceneva);
    bar->addMenu(m_View);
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
