#pragma once

#include "artwork/LoginSceneSource.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// The target's whole login screen, scaled to fit this computer's screen: the artwork the system
// uses now ("Current") or what installing the dropped pictures would show ("New"). "Save as
// PNG..." writes it at the target's full screen size. It writes nothing else anywhere.
class LoginWindowPreview : public QWidget {
    Q_OBJECT
public:
    using Showing = LoginSceneSource::Showing;

    // Shows the window for source, belonging to owner; an open one is brought forward and
    // redrawn from the new source. It starts on "New" when something was dropped.
    static LoginWindowPreview* showFor(LoginSceneSource source, QWidget* owner);
    // The open window, if any.
    static LoginWindowPreview* openWindow();
    // Draws the window again from source where it stands, without bringing it forward: "New"
    // when something was dropped, else "Current".
    void updateSource(LoginSceneSource source);

    QPushButton* CurrentButton() const { return m_CurrentButton; }
    QPushButton* NewButton() const { return m_NewButton; }
    QPushButton* SaveButton() const { return m_SaveButton; }
    QLabel* View() const { return m_View; }
    QLabel* Problem() const { return m_Problem; }

    Showing showing() const { return m_showing; }
    void setShowing(Showing showing);
    // What the view shows, and the same at the target's full screen size, with the scene it is
    // drawn from.
    QImage shownMockup() const { return m_shown; }
    QImage fullMockup() const;
    LoginScene fullScene() const;

    // Asks where to save, then writes the full-size mock-up there as PNG.
    QCoro::Task<> SaveButton_Action();

private:
    explicit LoginWindowPreview(QWidget* owner);
    void setSource(LoginSceneSource source);
    void redraw();
    // The target screen's proportions, fitted into the room this computer's screen leaves.
    QSize viewSize() const;

    std::optional<LoginSceneSource> m_source;
    Showing m_showing = Showing::Current;
    QImage m_shown;
    QPushButton* m_CurrentButton = nullptr;
    QPushButton* m_NewButton = nullptr;
    QPushButton* m_SaveButton = nullptr;
    QLabel* m_View = nullptr;
    QLabel* m_Problem = nullptr;
};
