#include "MenuBar1.h"

#include "app/StartupFailure.h"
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
    // A failed start quits as the menu's Quit does, through the main window's close handler.
    setStartupQuit(&MenuBar1::quitCommand);
}

namespace {

QMenu* menu(const char* name)
{
    auto* result = new QMenu(QLatin1String(name));
    result->setObjectName(QLatin1String(name));
    result->menuAction()->setObjectName(QLatin1String(name));
    return result;
}

QAction* item(QMenu* menu, const QString& text, const char* name, const char* shortcut, QAction::MenuRole role)
{
    auto* action = new QAction(text, menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(QKeySequence(QLatin1String(shortcut)));
    action->setMenuRole(role);
    menu->addAction(action);
    return action;
}

} // namespace

void MenuBar1::Untitled0()
{
    m_Sceneva = menu("Sceneva");
    m_AboutScenevaMenu = item(m_Sceneva, QStringLiteral("About Sceneva ..."), "AboutScenevaMenu", "Ctrl+I",
                              QAction::AboutRole);
    m_Sep = m_Sceneva->addSeparator();
    m_Sep->setObjectName(QStringLiteral("Sep"));

    // Off the Mac a volume outlives system updates, after which its first backup is no longer
    // the system's own artwork.
    m_FreshBackupMenu = item(m_Sceneva, QStringLiteral("Take Fresh Backup…"), "FreshBackupMenu", "", QAction::NoRole);
    m_Sep2 = m_Sceneva->addSeparator();
    m_Sep2->setObjectName(QStringLiteral("Sep2"));

    // Spelled out: the platform themes without an X11 key scheme have no binding for
    // QKeySequence::Quit.
    m_FileQuit = item(m_Sceneva, QStringLiteral("Quit"), "FileQuit", "Ctrl+Q", QAction::QuitRole);
    connect(m_FileQuit, &QAction::triggered, this, &MenuBar1::quitCommand);

    m_View = menu("View");
    m_PreviewLoginWindowMenu = item(m_View, QStringLiteral("Preview Login Window"), "PreviewLoginWindowMenu", "Ctrl+L",
                                    QAction::NoRole);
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
