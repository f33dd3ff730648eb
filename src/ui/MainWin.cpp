#include "MainWin.h"

#include "AboutSceneva.h"
#include "Addresses.h"
#include "Canvas.h"
#include "FileDropTarget.h"
#include "ImageWell.h"
#include "LinkLabel.h"
#include "LoginWindowPreview.h"
#include "MacFont.h"
#include "MenuBar1.h"
#include "PlainRectangle.h"
#include "ProgressWheel.h"
#include "RoundRectangle.h"
#include "TabPage.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/OffThread.h"
#include "platform/PictureModule.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/WindowPlacement.h"
#include "app/SystemCode.h"
#include "app/StartupFailure.h"
#include "artwork/BuiltinPictures.h"
#include "artwork/PictureIntake.h"
#include "jobs/FreshBackupTh.h"
#include "jobs/NoLogoTh.h"
#include "jobs/ReSetTh.h"
#include "jobs/SetTh.h"
#include "platform/SystemInfo.h"
#include "privileged/AuthorizationShell.h"

#include <QAction>
#include <QCoro/QCoroFuture>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

constexpr QSize kContentSize(640, 300);

QPointer<MainWin>& openWindow()
{
    static QPointer<MainWin> window;
    return window;
}

template <typename Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// rect, given in window coordinates like every control, relative to a parent whose window
// rectangle is parentRect.
QRect inside(const QRect& rect, const QRect& parentRect)
{
    return rect.translated(-parentRect.topLeft());
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  const QColor& colour)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    // Labels are opaque: a caption inside a grey frame sits on its own window-coloured box.
    label->setAutoFillBackground(true);
    return label;
}

QLabel* makeCaption(QWidget* parent, const char* name, const QString& text)
{
    return makeLabel(parent, name, text, macFont("Lucida Grande", 12, FontStyle::Bold), Qt::black);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int points)
{
    auto* button = named(new QPushButton(text, parent), name);
    button->setFont(macFont("Lucida Grande", points));
    button->setAutoDefault(false);
    return button;
}

const RoundRectangle::Style kFrameStyle{QColor(216, 216, 216), QColor(242, 242, 242), 2, {16, 16}};
const RoundRectangle::Style kMatStyle{QColor(232, 232, 232), QColor(255, 255, 255), 2, {16, 16}};
const PlainRectangle::Style kStatusPanelStyle{QColor(214, 219, 191), QColor(148, 151, 134),
                                              QColor(246, 247, 241), 1};

// A page has a new picture when its control no longer shows the shared placeholder instance;
// pixels do not matter. An empty picture counts as the placeholder too: a placeholder that
// failed to load leaves its control empty, and a later successful retry of that load must not
// make the empty control look like a chosen picture.
bool isNewPicture(const Picture& picture, const Picture& placeholder)
{
    return picture && picture != placeholder;
}

} // namespace

MainWin* MainWin::instance()
{
    QPointer<MainWin>& window = openWindow();
    if (!window)
        window = new MainWin();
    return window;
}

MainWin::MainWin()
    : m_session(std::make_unique<VolumeSession>())
    , Pfad(m_session->Pfad)
    , PfadLogo(m_session->PfadLogo)
    , MyLogo(m_session->MyLogo)
    , SysVer(m_session->SysVer)
{
    setObjectName(QStringLiteral("MainWin"));
    MenuBar1::instance().attachTo(menuBar());

    setWindowTitle(QStringLiteral("Sceneva"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(kContentSize);
    setCentralWidget(content);
    setFixedSize(sizeHint());
    centreOnMainScreen(*this);

    createControls(content);
    AddMenuHandlers();

    // Queued, so that the caller has the window in hand before the open sequence starts; the
    // task runs on by itself once it first waits. Queued before show(), so that the sequence
    // starts ahead of the first paint: the window then paints while the sequence waits for the
    // art-file copy, instead of before the copy has even begun.
    QMetaObject::invokeMethod(this, [this] { Event_Open(); }, Qt::QueuedConnection);
    show();
}

MainWin::~MainWin()
{
    // Every sequence holds the window and resumes into it after its next wait.
    if (m_running > 0) {
        std::fprintf(stderr, "Sceneva: main window destroyed with %d sequence(s) running\n", m_running);
        std::abort();
    }
}

MainWin::Running::Running(MainWin* window, bool reading)
    : m_window(window)
    , m_reading(reading)
{
    ++m_window->m_running;
    if (m_reading)
        ++m_window->m_reading;
}

MainWin::Running::~Running()
{
    if (m_reading)
        --m_window->m_reading;
    m_window->sequenceEnded();
}

void MainWin::sequenceEnded()
{
    if (--m_running > 0)
        return;
    std::optional<SessionJob> waiting = std::move(m_waitingJob);
    m_waitingJob.reset();
    // Started before idle is told: the window is not idle while the clicked job runs.
    if (waiting && !m_closing && startJob(std::move(*waiting)))
        return;
    refreshLoginWindowPreview();
    emit idle();
}

void MainWin::createControls(QWidget* content)
{
    connect(AuthorizationShell1(), &AuthorizationShell::DataAvailable, this, [this] { AuthorizationShell1_DataAvailable(); });

    m_TabMenu = named(new QTabWidget(content), "TabMenu");
    m_TabMenu->setFont(macFont("Lucida Grande", 12));
    // The Mac centres the tabs on the panel; left-aligned tabs would also run under Canvas1.
    m_TabMenu->setStyleSheet(QStringLiteral("QTabWidget::tab-bar { alignment: center; }"));
    m_TabMenu->setGeometry(20, 14, 600, 230);
    auto* imagePage = named(new TabPage(content), "LoginImagePage");
    auto* logoPage = named(new TabPage(content), "LoginLogoPage");
    m_TabMenu->addTab(imagePage, QStringLiteral("Login image"));
    m_TabMenu->addTab(logoPage, QStringLiteral("Login logo"));
    m_TabMenu->setCurrentIndex(0);

    m_IWCur = named(new ImageWell(imagePage), "IWCur");
    m_IWCur->setAccessibleName(QStringLiteral("Current Login image"));
    imagePage->place(m_IWCur, {44, 68, 266, 170});

    m_IWNew = named(new ImageWell(imagePage), "IWNew");
    m_IWNew->setPicture(BuiltinPictures::NoIMG());
    m_IWNew->setAccessibleName(QStringLiteral("New Login image"));
    m_IWNew->setAccessibleDescription(QStringLiteral("Drop a picture here to choose the new login image."));
    imagePage->place(m_IWNew, {330, 68, 266, 170});
    IWNew_Open();

    m_StaticText1 = makeCaption(imagePage, "StaticText1", QStringLiteral("Current Login image"));
    imagePage->place(m_StaticText1, {44, 49, 266, 20});
    m_StaticText2 = makeCaption(imagePage, "StaticText2", QStringLiteral("New Login image"));
    imagePage->place(m_StaticText2, {330, 49, 266, 20});

    const QRect frame1(44, 57, 266, 150);
    m_RoundRectangle1 = named(new RoundRectangle(kFrameStyle, logoPage), "RoundRectangle1");
    logoPage->place(m_RoundRectangle1, frame1);
    const QRect mat1(128, 94, 98, 98);
    m_LogoCurBG = named(new RoundRectangle(kMatStyle, m_RoundRectangle1), "LogoCurBG");
    m_LogoCurBG->setGeometry(inside(mat1, frame1));
    m_LogoCur = named(new Canvas(m_LogoCurBG), "LogoCur");
    m_LogoCur->setAccessibleName(QStringLiteral("Current Login logo"));
    m_LogoCur->setGeometry(inside({132, 98, 90, 90}, mat1));
    m_StaticText4 = makeCaption(m_RoundRectangle1, "StaticText4", QStringLiteral("Current Login logo"));
    m_StaticText4->setGeometry(inside({77, 70, 200, 20}, frame1));

    const QRect frame2(330, 57, 266, 150);
    m_RoundRectangle2 = named(new RoundRectangle(kFrameStyle, logoPage), "RoundRectangle2");
    m_RoundRectangle2->setAccessibleName(QStringLiteral("New Login logo"));
    m_RoundRectangle2->setAccessibleDescription(QStringLiteral("Drop a picture here to choose the new login logo."));
    logoPage->place(m_RoundRectangle2, frame2);
    RoundRectangle2_Open();
    const QRect mat2(418, 94, 98, 98);
    m_LogoNewBG = named(new RoundRectangle(kMatStyle, m_RoundRectangle2), "LogoNewBG");
    m_LogoNewBG->setGeometry(inside(mat2, frame2));
    m_LogoNew = named(new Canvas(m_LogoNewBG), "LogoNew");
    m_LogoNew->setBackdrop(BuiltinPictures::NoLG());
    m_LogoNew->setGeometry(inside({422, 98, 90, 90}, mat2));
    m_StaticText3 = makeCaption(m_RoundRectangle2, "StaticText3", QStringLiteral("New Login logo"));
    m_StaticText3->setGeometry(inside({367, 70, 200, 20}, frame2));

    m_ButtonNoLogo = makeButton(logoPage, "ButtonNoLogo", QStringLiteral("Don't use a logo"), 12);
    logoPage->place(m_ButtonNoLogo, {230, 214, 180, 20});

    const QRect panel(260, 260, 120, 24);
    m_Rectangle1 = named(new PlainRectangle(kStatusPanelStyle, content), "Rectangle1");
    m_Rectangle1->setGeometry(panel);
    m_StatusText = makeLabel(m_Rectangle1, "StatusText", QStringLiteral("Changing ..."),
                             macFont("Arial", 14, FontStyle::Bold), QColor(127, 127, 127));
    m_StatusText->setGeometry(inside({270, 262, 100, 20}, panel));
    m_StatusText->hide();
    m_PWheel = named(new ProgressWheel(m_Rectangle1), "PWheel");
    m_PWheel->setGeometry(inside({262, 264, 16, 16}, panel));
    m_PWheel->hide();

    m_ResetButton = makeButton(content, "ResetButton", QStringLiteral("Reset to default image"), 12);
    m_ResetButton->setGeometry(98, 261, 150, 20);
    m_SetButton = makeButton(content, "SetButton", QStringLiteral("Set new Login image"), 12);
    m_SetButton->setGeometry(392, 261, 150, 20);
    m_SetButton->setEnabled(false);
    m_PushButton1 = makeButton(content, "PushButton1", QStringLiteral("Donate"), 11);
    m_PushButton1->setGeometry(554, 261, 75, 18);
    m_PushButton2 = makeButton(content, "PushButton2", QStringLiteral("More tools"), 11);
    m_PushButton2->setGeometry(11, 261, 75, 18);

    m_Canvas1 = named(new Canvas(content), "Canvas1");
    m_Canvas1->setBackdrop(BuiltinPictures::Dravik_Logo16x16());
    m_Canvas1->setGeometry(150, 8, 16, 16);

    // Above both pages, right of the tabs: it shows the image and the logo together.
    m_PreviewLink = named(new LinkLabel(QStringLiteral("Preview Login Window"), content), "PreviewLink");
    m_PreviewLink->setFont(macFont("Lucida Grande", 11));
    QPalette linkPalette = m_PreviewLink->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_PreviewLink->setPalette(linkPalette);
    m_PreviewLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_PreviewLink->setAutoFillBackground(true);
    m_PreviewLink->setGeometry(460, 16, 156, 18);
    m_PreviewLink->setAccessibleName(QStringLiteral("Preview Login Window"));
    connect(m_PreviewLink, &LinkLabel::pressed, this, &MainWin::PreviewLoginWindowMenu_Action);

    // Connected last: QTabWidget reports its first tab as a change, and the handler needs the
    // buttons; the initial captions and state above are what it would give for tab 0 anyway.
    connect(m_TabMenu, &QTabWidget::currentChanged, this, &MainWin::TabMenu_Change);
    connect(FileDropTarget::of(m_IWNew), &FileDropTarget::dropped, this, &MainWin::IWNew_DropObject);
    connect(FileDropTarget::of(m_RoundRectangle2), &FileDropTarget::dropped, this,
            &MainWin::RoundRectangle2_DropObject);
    connect(m_SetButton, &QPushButton::clicked, this, &MainWin::SetButton_Action);
    connect(m_ResetButton, &QPushButton::clicked, this, &MainWin::ResetButton_Action);
    connect(m_ButtonNoLogo, &QPushButton::clicked, this, &MainWin::ButtonNoLogo_Action);
    connect(m_PushButton1, &QPushButton::clicked, this, &MainWin::PushButton1_Action);
    connect(m_PushButton2, &QPushButton::clicked, this, &MainWin::PushButton2_Action);
}

QCoro::Task<> MainWin::AuthorizationShell1_DataAvailable()
{
    const Running running(this);
    AuthorizationShell* shell = AuthorizationShell1();
    const QByteArray output = shell->ReadAll();
    co_await platform().dialogs.messageBox(QString::fromLocal8Bit(output));
    shell->Write(QByteArrayLiteral("get blah\r\n"));
}

namespace {

// The picture module loads once the open sequence has ended; a job that comes earlier waits for
// it here with the event loop turning. Without the module no picture can be read, and the
// message says which file is missing.
QCoro::Task<bool> pictureModuleReady()
{
    const bool ready = co_await PictureModule::loaded();
    if (!ready)
        co_await platform().dialogs.messageBox(PictureIntake::moduleProblemText());
    co_return ready;
}

// A drop reads its file at once, whether or not the picture module has loaded: a JPEG is decoded
// while the module loads, and only its drawing waits for the module, on the worker. The load is
// started here, on its own thread, for a drop that comes before the open sequence has ended, so
// that it is not left to that worker to load after the decode. Afterwards pictureModuleReady()
// no longer waits and only says whether the module is missing.
void startModuleLoad()
{
    PictureModule::loaded();
}

} // namespace

bool MainWin::startJob(SessionJob job)
{
    // The buttons keep the states the window's rules give them (TabMenu_Change enables
    // SetButton by its own test), so the start itself refuses.
    if (m_closing)
        return false;
    // Only drops being read: the click waits for them, and the wheel says that it was taken.
    if (m_running > 0 && m_running == m_reading) {
        if (m_waitingJob)
            return false;
        m_waitingJob = std::move(job);
        m_PWheel->show();
        return true;
    }
    if (m_running > 0)
        return false;
    m_PWheel->show();
    runJob(std::move(job));
    return true;
}

namespace {

QCoro::Task<JobOutcome> runWindowJob(MainWin::Job job, MainWin& window)
{
    co_await job(window);
    co_return JobOutcome::done();
}

} // namespace

bool MainWin::startJob(Job job)
{
    return startJob([this, job = std::move(job)](VolumeSession&, JobView&) { return runWindowJob(job, *this); });
}

QCoro::Task<> MainWin::runJob(SessionJob job)
{
    const Running running(this);
    // Every job reads or writes pictures; one that cannot is not started.
    if (!co_await pictureModuleReady()) {
        m_PWheel->hide();
        co_return;
    }
    try {
        co_await job(*m_session, *this);
    } catch (...) {
        // A job traps what it handles itself; anything else ends it where it stood, leaving
        // PWheel shown, and must not end the program.
    }
}

void MainWin::TabMenu_Change()
{
    switch (m_TabMenu->currentIndex()) {
    case 0:
        m_SetButton->setText(QStringLiteral("Set new Login image"));
        m_ResetButton->setText(QStringLiteral("Reset to default image"));
        m_SetButton->setEnabled(isNewPicture(m_IWNew->picture(), BuiltinPictures::NoIMG()));
        break;
    case 1:
        m_SetButton->setText(QStringLiteral("Set new Login logo"));
        m_ResetButton->setText(QStringLiteral("Reset to default logo"));
        m_SetButton->setEnabled(isNewPicture(m_LogoNew->backdrop(), BuiltinPictures::NoLG()));
        break;
    default:
        break;
    }
    repaint();
    platform().scheduler.processEventsOnce();
    repaint();
}

// Picture intake

void MainWin::IWNew_Open()
{
    FileDropTarget* target = FileDropTarget::of(m_IWNew);
    target->acceptFileType(QStringLiteral("image/jpeg"));
    target->acceptFileType(QStringLiteral("image/png"));
}

void MainWin::RoundRectangle2_Open()
{
    FileDropTarget* target = FileDropTarget::of(m_RoundRectangle2);
    for (const char* name : {"image/jpeg", "image/png", "image/tif", "image/psd"})
        target->acceptFileType(QLatin1String(name));
}

namespace {

// The status line is drawn before the picture is decoded, which may take a moment.
void showLoading(MainWin& window)
{
    window.BringAppToTheFront();
    window.StatusText()->setText(QStringLiteral("Loading ..."));
    window.StatusText()->show();
    window.repaint();
    platform().scheduler.processEventsOnce();
}

void endLoading(MainWin& window)
{
    window.SetButton()->setEnabled(true);
    window.StatusText()->hide();
    window.StatusText()->setText(QStringLiteral("Changing ..."));
    window.repaint();
}

} // namespace

QCoro::Task<> MainWin::IWNew_DropObject(FileHandle item)
{
    const Running running(this, true);
    const quint64 drop = ++m_imageDrops;
    showLoading(*this);
    Pfad = item;
    startModuleLoad();
    // Read on a worker thread: a big PNG takes most of a second, and the window goes on.
    QFuture<PictureIntake::StampedPreview> reading = offThread<PictureIntake::StampedPreview>(
        [item, now = platform().system.currentTime()] { return PictureIntake::stampedImagePreview(item, now); });
    PictureIntake::StampedPreview read = co_await reading;
    if (!co_await pictureModuleReady())
        co_return;
    // A later drop on the same target has taken over; what it reads is what counts.
    if (drop != m_imageDrops)
        co_return;
    // A refused drop changes nothing more: the preview and the button stay as they were, and
    // the status line still says what was being tried.
    if (!read.picture) {
        co_await platform().dialogs.messageBox(PictureIntake::refusalText(QStringLiteral("ERR#601")));
        co_return;
    }
    m_IWNew->setPicture(read.picture);
    m_session->newImageRead = std::move(read);
    endLoading(*this);
}

QCoro::Task<> MainWin::RoundRectangle2_DropObject(FileHandle item)
{
    const Running running(this, true);
    const quint64 drop = ++m_logoDrops;
    showLoading(*this);
    startModuleLoad();
    QFuture<PictureIntake::LogoRead> reading =
        offThread<PictureIntake::LogoRead>([item] { return PictureIntake::newLogo(item); });
    const PictureIntake::LogoRead read = co_await reading;
    if (!co_await pictureModuleReady())
        co_return;
    if (drop != m_logoDrops)
        co_return;
    // A file that may be sound but that the program cannot read says so, not that it is faulty.
    if (read.readerMissing) {
        co_await platform().dialogs.messageBox(PictureIntake::photoshopProblemText());
        co_return;
    }
    const std::optional<PictureIntake::NewLogo>& logo = read.logo;
    if (!logo) {
        co_await platform().dialogs.messageBox(PictureIntake::refusalText(QStringLiteral("ERR#603")));
        co_return;
    }
    m_LogoNew->setBackdrop(logo->backdrop);
    m_LogoNew->repaint();
    PfadLogo = item;
    MyLogo = logo->logo;
    endLoading(*this);
}

void MainWin::ButtonNoLogo_Action()
{
    startJob(NoLogoTh);
}

void MainWin::ResetButton_Action()
{
    startJob(ReSetTh);
}

void MainWin::SetButton_Action()
{
    startJob(SetTh);
}

void MainWin::PushButton1_Action()
{
    platform().desktop.openUrl(Addresses::donationUrl());
}

void MainWin::PushButton2_Action()
{
    platform().desktop.openUrl(Addresses::moreToolsUrl());
}

void MainWin::AddMenuHandlers()
{
    connect(MenuBar1::instance().AboutScenevaMenu(), &QAction::triggered, this, &MainWin::AboutScenevaMenu_Action);
    connect(MenuBar1::instance().FreshBackupMenu(), &QAction::triggered, this, &MainWin::FreshBackupMenu_Action);
    connect(MenuBar1::instance().PreviewLoginWindowMenu(), &QAction::triggered, this,
            &MainWin::PreviewLoginWindowMenu_Action);
}

void MainWin::FreshBackupMenu_Action()
{
    startJob(FreshBackupTh);
}

void MainWin::showVolume(const QString& name, const QString& productVersion)
{
    const QString version = productVersion.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(productVersion);
    setWindowTitle(QStringLiteral("Sceneva — %1%2").arg(name, version));
}

void MainWin::AboutScenevaMenu_Action()
{
    AboutSceneva* about = AboutSceneva::instance();
    about->show();
    about->raise();
    about->activateWindow();
}

LoginSceneSource MainWin::loginSceneSource() const
{
    // Only what the previews show as new counts: after an install the placeholders are back,
    // and the drop is no longer new.
    LoginSceneSource::Dropped dropped;
    if (isNewPicture(m_IWNew->picture(), BuiltinPictures::NoIMG()))
        dropped.image = Pfad;
    const Picture logoShown = m_LogoNew->backdrop();
    if (isNewPicture(logoShown, BuiltinPictures::NoLG()) && logoShown != BuiltinPictures::NoLG2())
        dropped.logo = MyLogo;
    return LoginSceneSource(SysVer, platform().system.mainScreenSize(), dropped);
}

QCoro::Task<> MainWin::PreviewLoginWindowMenu_Action()
{
    if (SysVer == SystemCode::None)
        co_return;
    // The mock-up's background is the screen fitting's, which needs the picture module; a click
    // that comes while it loads waits here with the window going on.
    QPointer<MainWin> self(this);
    if (!co_await pictureModuleReady() || !self)
        co_return;
    LoginWindowPreview::showFor(loginSceneSource(), this);
}

void MainWin::refreshLoginWindowPreview()
{
    // Closing, the window goes with the program; drawing it again would only hold up the quit.
    if (m_closing || SysVer == SystemCode::None)
        return;
    if (LoginWindowPreview* preview = LoginWindowPreview::openWindow())
        preview->updateSource(loginSceneSource());
}

void MainWin::closeEvent(QCloseEvent* event)
{
    // The close sequence waits between its file steps, so the window stays until it has run;
    // the sequence ends the program itself. A second close while it runs changes nothing.
    event->ignore();
    if (m_closing)
        return;
    m_closing = true;
    // A close waits for every running sequence: emptying the staging folder under a running
    // unpack, repack or move, or quitting between a backup's steps, would leave a system file or
    // a backup half-done.
    if (m_running > 0) {
        connect(this, &MainWin::idle, this, [this] { Event_Close(); }, Qt::SingleShotConnection);
        return;
    }
    Event_Close();
}

// Open and close sequences

QCoro::Task<> MainWin::Event_Open()
{
    bool failed = false;
    try {
        co_await m_session->open(*this);
    } catch (...) {
        // A missing file or picture, or anything else that stopped the sequence half-way.
        failed = true;
    }
    if (failed)
        co_await showStartupFailure(problemText(QStringLiteral("#104")));
    emit openSequenceFinished();
    // Only now, so that its libraries cost the start nothing; a drop comes later than this.
    if (!failed && SysVer != 0)
        PictureModule::startLoading();
    sequenceEnded();
}

QCoro::Task<> MainWin::Event_Close()
{
    const Running running(this);
    co_await m_session->close();
    platform().dialogs.quit();
}

void MainWin::BringAppToTheFront()
{
    platform().desktop.bringToFront();
}

// What the jobs show

int MainWin::page() const
{
    return m_TabMenu->currentIndex();
}

void MainWin::showStatus()
{
    m_StatusText->show();
    repaint();
    platform().scheduler.processEventsOnce();
}

void MainWin::hideStatus()
{
    m_StatusText->hide();
    repaint();
    m_PWheel->hide();
}

void MainWin::disableSet()
{
    m_SetButton->setEnabled(false);
}

void MainWin::showCurrentImage(const Picture& preview)
{
    m_IWCur->setPicture(preview);
}

void MainWin::showCurrentLogo(const Picture& backdrop)
{
    m_LogoCur->setBackdrop(backdrop);
}

Picture MainWin::newImage() const
{
    return m_IWNew->picture();
}

void MainWin::showNewImage(const Picture& preview)
{
    m_IWNew->setPicture(preview);
}

Picture MainWin::newLogo() const
{
    return m_LogoNew->backdrop();
}

void MainWin::showNewLogo(const Picture& backdrop)
{
    m_LogoNew->setBackdrop(backdrop);
    m_LogoNew->repaint();
}
