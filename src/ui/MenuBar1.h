#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

// The program's menu: "About Sceneva ...", a separator and "Quit", and a "View" menu with
// "Preview Login Window". Linux has no
// application menu, so the menu the Mac would show under the program's name is an ordinary
// menu titled "Sceneva". A QMenuBar belongs to one window, so every window that shows the
// menu bar adds these shared menus to its own bar; the actions, and so their shortcuts, are the
// same objects everywhere.
class MenuBar1 : public QObject {
    Q_OBJECT
public:
    // Built on first use; lives for the rest of the run.
    static MenuBar1& instance();

    void attachTo(QMenuBar* bar) const;

    QMenu* Sceneva() const { return m_Sceneva; }
    QAction* AboutScenevaMenu() const { return m_AboutScenevaMenu; }
    QAction* Sep() const { return m_Sep; }
    QAction* FileQuit() const { return m_FileQuit; }
    QMenu* View() const { return m_View; }
    QAction* PreviewLoginWindowMenu() const { return m_PreviewLoginWindowMenu; }

    // Quit: closes every window. The main window holds its close and ends the program at the
    // end of its close sequence; when every window closed at once, nothing is left to do that,
    // so the program ends here.
    static void quitCommand();

private:
    MenuBar1();
    void Untitled0();

    QMenu* m_Sceneva = nullptr;
    QAction* m_AboutScenevaMenu = nullptr;
    QAction* m_Sep = nullptr;
    QAction* m_FileQuit = nullptr;
    QMenu* m_View = nullptr;
    QAction* m_PreviewLoginWindowMenu = nullptr;
};
