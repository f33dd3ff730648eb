#pragma once

#include "artwork/LoginSceneSource.h"
#include "artwork/PictureIntake.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "session/JobOutcome.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class AuthorizationShell;
class RepeatingTimer;
class Canvas;
class ImageWell;
class LinkLabel;
class PlainRectangle;
class ProgressWheel;
class QLabel;
class QPushButton;
class QTabWidget;
class RoundRectangle;

// The program's one working window: the current and the new login image and logo on two tab
// pages, and the buttons that start the jobs. Every position is in the coordinates of the
// 640 x 300 content below the menu bar. The volume's state and file work live in its session;
// the window shows what the session's jobs do.
class MainWin : public QMainWindow, public JobView {
    Q_OBJECT
    // First, so that the state's names below can refer into it.
    std::unique_ptr<VolumeSession> m_session;

public:
    // The open main window; creates and shows one when there is none.
    static MainWin* instance();

    ~MainWin() override;

    // A job: a coroutine function that works on the window's volume and shows its steps here.
    using SessionJob = std::function<QCoro::Task<JobOutcome>(VolumeSession&, JobView&)>;
    // A job that works on the window itself, as the tests' jobs do.
    using Job = std::function<QCoro::Task<>(MainWin&)>;

    VolumeSession& session() const { return *m_session; }
    RepeatingTimer* Timer1() const { return m_session->Timer1(); }
    AuthorizationShell* AuthorizationShell1() const { return m_session->AuthorizationShell1(); }
    QTabWidget* TabMenu() const { return m_TabMenu; }
    ImageWell* IWCur() const { return m_IWCur; }
    ImageWell* IWNew() const { return m_IWNew; }
    QLabel* StaticText1() const { return m_StaticText1; }
    QLabel* StaticText2() const { return m_StaticText2; }
    RoundRectangle* RoundRectangle1() const { return m_RoundRectangle1; }
    RoundRectangle* LogoCurBG() const { return m_LogoCurBG; }
    Canvas* LogoCur() const { return m_LogoCur; }
    QLabel* StaticText4() const { return m_StaticText4; }
    RoundRectangle* RoundRectangle2() const { return m_RoundRectangle2; }
    RoundRectangle* LogoNewBG() const { return m_LogoNewBG; }
    Canvas* LogoNew() const { return m_LogoNew; }
    QLabel* StaticText3() const { return m_StaticText3; }
    QPushButton* ButtonNoLogo() const { return m_ButtonNoLogo; }
    PlainRectangle* Rectangle1() const { return m_Rectangle1; }
    QLabel* StatusText() const { return m_StatusText; }
    ProgressWheel* PWheel() const { return m_PWheel; }
    QPushButton* ResetButton() const { return m_ResetButton; }
    QPushButton* SetButton() const { return m_SetButton; }
    QPushButton* PushButton1() const { return m_PushButton1; }
    QPushButton* PushButton2() const { return m_PushButton2; }
    Canvas* Canvas1() const { return m_Canvas1; }
    // Opens the login-window mock-up, like the menu's "Preview Login Window".
    LinkLabel* PreviewLink() const { return m_PreviewLink; }

    QCoro::Task<> AuthorizationShell1_DataAvailable();
    void TabMenu_Change();
    void IWNew_Open();
    void RoundRectangle2_Open();
    // Each reads the dropped file, shows its preview and records it, or refuses it with a message.
    QCoro::Task<> IWNew_DropObject(FileHandle item);
    QCoro::Task<> RoundRectangle2_DropObject(FileHandle item);
    void ButtonNoLogo_Action();
    void ResetButton_Action();
    void SetButton_Action();
    void PushButton1_Action();
    void PushButton2_Action();

    void AddMenuHandlers();
    void AboutScenevaMenu_Action();
    void FreshBackupMenu_Action();

    // The title names the volume the window works on, e.g. "Sceneva — Macintosh HD (10.8.2)".
    void showVolume(const QString& name, const QString& productVersion);

    // Shows the target's login window with the current artwork and what was dropped; nothing
    // before the version gate has decided which system it is.
    QCoro::Task<> PreviewLoginWindowMenu_Action();

    QCoro::Task<> Event_Open();
    QCoro::Task<> Event_Close();

    // Shows PWheel and starts job, which runs until its end with nothing else holding it. Refused
    // (false) while any sequence runs: two jobs would share the channel, Timer1 and the working
    // folder, and the open and close sequences own the working folder while they run. While only
    // drops are being read, the job waits for them, with PWheel shown, and then runs: a click
    // that came during a read is never lost.
    bool startJob(SessionJob job);
    bool startJob(Job job);
    // No open sequence, job, close sequence or output message is running.
    bool isIdle() const { return m_running == 0; }

    void BringAppToTheFront();

    // Where the new image's preview was read from, so that a job can tell that file unchanged
    // without reading it again.
    const PictureIntake::StampedPreview& newImageRead() const { return m_session->newImageRead; }

    // The program state, kept by the session under these names.
    FileHandle& Pfad;
    FileHandle& PfadLogo;
    Picture& MyLogo;
    qint32& SysVer;

    // What the jobs show, in the window's controls.
    int page() const override;
    void showStatus() override;
    void hideStatus() override;
    void disableSet() override;
    void showCurrentImage(const Picture& preview) override;
    void showCurrentLogo(const Picture& backdrop) override;
    Picture newImage() const override;
    void showNewImage(const Picture& preview) override;
    Picture newLogo() const override;
    void showNewLogo(const Picture& backdrop) override;

signals:
    void openSequenceFinished();
    // The last running sequence has ended; the window may be closed or deleted.
    void idle();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Counts one running sequence for as long as it lives; the count's return to zero emits idle.
    class Running {
    public:
        // A drop's read counts apart too: a job clicked during it waits for it.
        explicit Running(MainWin* window, bool reading = false);
        Running(Running&&) = delete;
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Running& operator=(Running&&) = delete;

    private:
        MainWin* m_window;
        bool m_reading;
    };

    MainWin();
    QCoro::Task<> runJob(SessionJob job);
    void sequenceEnded();
    void createControls(QWidget* content);
    LoginSceneSource loginSceneSource() const;
    // An open login-window preview shows what the window shows now, once the drops, jobs and
    // sequences that were running have ended.
    void refreshLoginWindowPreview();

    QTabWidget* m_TabMenu = nullptr;
    ImageWell* m_IWCur = nullptr;
    ImageWell* m_IWNew = nullptr;
    QLabel* m_StaticText1 = nullptr;
    QLabel* m_StaticText2 = nullptr;
    RoundRectangle* m_RoundRectangle1 = nullptr;
    RoundRectangle* m_LogoCurBG = nullptr;
    Canvas* m_LogoCur = nullptr;
    QLabel* m_StaticText4 = nullptr;
    RoundRectangle* m_RoundRectangle2 = nullptr;
    RoundRectangle* m_LogoNewBG = nullptr;
    Canvas* m_LogoNew = nullptr;
    QLabel* m_StaticText3 = nullptr;
    QPushButton* m_ButtonNoLogo = nullptr;
    PlainRectangle* m_Rectangle1 = nullptr;
    QLabel* m_StatusText = nullptr;
    ProgressWheel* m_PWheel = nullptr;
    QPushButton* m_ResetButton = nullptr;
    QPushButton* m_SetButton = nullptr;
    QPushButton* m_PushButton1 = nullptr;
    QPushButton* m_PushButton2 = nullptr;
    Canvas* m_Canvas1 = nullptr;
    LinkLabel* m_PreviewLink = nullptr;

    // Counts the drops on each target, so that only the latest one's picture is taken.
    quint64 m_imageDrops = 0;
    quint64 m_logoDrops = 0;

    // The open sequence counts from the window's creation, before its queued start.
    int m_running = 1;
    int m_reading = 0;
    // The job clicked while drops were read, started when the last of them ends.
    std::optional<SessionJob> m_waitingJob;
    bool m_closing = false;
};
