#pragma once

#include "artwork/LoginSceneSource.h"
#include "artwork/ScreenFitting.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "ui/PictureIntake.h"

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <functional>
#include <memory>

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
// 640 x 300 content below the menu bar.
class MainWin : public QMainWindow {
    Q_OBJECT
public:
    // The open main window; creates and shows one when there is none.
    static MainWin* instance();

    ~MainWin() override;

    // A job: a coroutine function that works on the window it was started from.
    using Job = std::function<QCoro::Task<>(MainWin&)>;

    RepeatingTimer* Timer1() const { return m_Timer1.get(); }
    AuthorizationShell* AuthorizationShell1() const { return m_AuthorizationShell1; }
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

    void Timer1_Action();
    void AuthorizationShell1_Completed();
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
    // folder, and the open and close sequences own the working folder while they run.
    bool startJob(Job job);
    // No open sequence, job, close sequence or output message is running.
    bool isIdle() const { return m_running == 0; }

    void BringAppToTheFront();
    QCoro::Task<> SubfolderDeleteLoop(FileHandle folder);

    // Previews of the current artwork. The image previews answer false when their failure has
    // ended the program, so the caller stops; otherwise a missing file reaches the caller as
    // MissingObject.
    QCoro::Task<bool> DrawCurrentImage10_56();
    QCoro::Task<bool> DrawCurrentImage10_7();
    QCoro::Task<bool> DrawCurrentImage10_7_4();
    QCoro::Task<bool> DrawCurrentImage10_8();
    void DrawCurrentLogo();
    void DrawCurrentLogo10_7();

    // Pfad fitted to the screen and written where the install job picks it up: the 10.7
    // texture, or the two art-file entries of 10.7.4 or 10.8.
    QCoro::Task<ScreenFitting::Result> Kuchikkon();
    QCoro::Task<ScreenFitting::Result> Kuchikkon10_7_4();
    QCoro::Task<ScreenFitting::Result> Kuchikkon10_8();

    // Where the new image's preview was read from, so that a job can tell that file unchanged
    // without reading it again.
    const PictureIntake::StampedPreview& newImageRead() const { return m_newImageRead; }

    // The program state; the jobs read and change it here.
    FileHandle Pfad;
    FileHandle PfadLogo;
    Picture MyLogo;
    qint32 SysVer = 0;

signals:
    void openSequenceFinished();
    // The last running sequence has ended; the window may be closed or deleted.
    void idle();

protected:
    void closeEvent(QCloseEvent* event) override;

    // The first-run backups; false when their failure has ended the program.
    QCoro::Task<bool> FirstRun10_56();
    QCoro::Task<bool> FirstRun10_7();
    QCoro::Task<bool> FirstRun10_7_4();
    QCoro::Task<bool> FirstRun10_8();
    QCoro::Task<bool> FirstRun_for_version();

private:
    // Counts one running sequence for as long as it lives; the count's return to zero emits idle.
    class Running {
    public:
        explicit Running(MainWin* window);
        Running(Running&&) = delete;
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Running& operator=(Running&&) = delete;

    private:
        MainWin* m_window;
    };

    MainWin();
    QCoro::Task<> runJob(Job job);
    void sequenceEnded();
    void createControls(QWidget* content);
    QCoro::Task<> openSequence();
    QCoro::Task<bool> firstRun(qint32 code);
    QCoro::Task<bool> drawCurrentImage(qint32 code);
    void drawCurrentLogo(qint32 code);
    LoginSceneSource loginSceneSource() const;
    // An open login-window preview shows what the window shows now, once the drops, jobs and
    // sequences that were running have ended.
    void refreshLoginWindowPreview();

    std::unique_ptr<RepeatingTimer> m_Timer1;
    AuthorizationShell* m_AuthorizationShell1 = nullptr;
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

    PictureIntake::StampedPreview m_newImageRead;
    // Counts the drops on each target, so that only the latest one's picture is taken.
    quint64 m_imageDrops = 0;
    quint64 m_logoDrops = 0;

    // The open sequence counts from the window's creation, before its queued start.
    int m_running = 1;
    bool m_closing = false;
};
