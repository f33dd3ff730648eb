/*
 * Keeps at most one preview window, tracked by a guarded pointer that clears when the window
 * deletes itself on close. showFor creates or reuses that window, installs a source and centres
 * it, while updateSource redraws it in place. Each redraw asks the source for a scene at the view
 * size, renders the mock-up into the view label and reports an unreadable background beside the
 * toggle buttons. Saving renders the scene again at the target's full screen size.
 */
#include "LoginWindowPreview.h"

#include "artwork/LoginWindowMockup.h"
#include "platform/Dialogs.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/WindowPlacement.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Of this computer's screen, what the mock-up may take; the rest is for the frame, the buttons
// and the desktop around the window.
constexpr qreal kScreenShare = 0.8;
// Height kept free for the button row when the view is sized; viewSize subtracts it from the
// available height only.
constexpr int kControlsHeight = 64;

QPointer<LoginWindowPreview>& openPreview()
{
    static QPointer<LoginWindowPreview> window;
    return window;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

LoginWindowPreview* LoginWindowPreview::showFor(LoginSceneSource source, QWidget* owner)
{
    QPointer<LoginWindowPreview>& window = openPreview();
    // A closed window is only waiting to be deleted.
    if (!window || !window->isVisible())
        window = new LoginWindowPreview(owner);
    // setSource also recentres on the main screen after the redraw, so the window is centred at
    // its new size.
    window->setSource(std::move(source));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

LoginWindowPreview* LoginWindowPreview::openWindow()
{
    LoginWindowPreview* window = openPreview();
    return window && window->isVisible() ? window : nullptr;
}

LoginWindowPreview::LoginWindowPreview(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("LoginWindowPreview"));
    // Deleted on close, which clears openPreview; closing it never counts toward quitting the
    // program.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Preview Login Window"));

    m_CurrentButton = makeButton(this, "CurrentButton", QStringLiteral("Current"));
    m_NewButton = makeButton(this, "NewButton", QStringLiteral("New"));
    m_SaveButton = makeButton(this, "SaveButton", QStringLiteral("Save as PNG…"));
    auto* toggle = new QButtonGroup(this);
    // A QButtonGroup is exclusive by default, so Current and New act as a two-way toggle.
    for (QPushButton* button : {m_CurrentButton, m_NewButton}) {
        button->setCheckable(true);
        toggle->addButton(button);
    }
    m_View = new QLabel(this);
    m_View->setObjectName(QStringLiteral("View"));
    m_View->setAlignment(Qt::AlignCenter);
    m_Problem = new QLabel(this);
    m_Problem->setObjectName(QStringLiteral("Problem"));
    m_Problem->hide();

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_CurrentButton);
    controls->addWidget(m_NewButton);
    controls->addSpacing(16);
    controls->addWidget(m_Problem, 1);
    controls->addStretch();
    controls->addWidget(m_SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_View);
    // The window takes its layout's size, so a new view size from redraw resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_CurrentButton, &QPushButton::clicked, this, [this] { setShowing(Showing::Current); });
    connect(m_NewButton, &QPushButton::clicked, this, [this] { setShowing(Showing::New); });
    connect(m_SaveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
}

void LoginWindowPreview::setSource(LoginSceneSource source)
{
    updateSource(std::move(source));
    centreOnMainScreen(*this);
}

void LoginWindowPreview::updateSource(LoginSceneSource source)
{
    // Read before source is moved into m_source.
    const bool anythingNew = source.hasNewImage() || source.hasNewLogo();
    m_source.emplace(std::move(source));
    m_NewButton->setEnabled(anythingNew);
    // The choice of view is reset with each new source.
    m_showing = anythingNew ? Showing::New : Showing::Current;
    redraw();
    adjustSize();
}

void LoginWindowPreview::setShowing(Showing showing)
{
    // Requests for New are ignored while nothing was dropped, so the view never shows New without
    // content.
    if (showing == Showing::New && !m_NewButton->isEnabled())
        return;
    m_showing = showing;
    redraw();
}

QSize LoginWindowPreview::viewSize() const
{
    const QSize screen = m_source->screen();
    // Example: an available 1920x1080 gives 1536x864, and less 64 a room of 1536x800; a 2560x1440
    // target then scales to 1422x800, while a 1024x768 target stays 1024x768. An empty room, on a
    // very small screen, falls back to the full target size.
    QSize room = mainScreenAvailableSize() * kScreenShare - QSize(0, kControlsHeight);
    if (room.isEmpty())
        room = screen;
    // Never larger than the target itself: its pixels are all there is to show.
    return screen.scaled(room.boundedTo(screen), Qt::KeepAspectRatio);
}

void LoginWindowPreview::redraw()
{
    m_CurrentButton->setChecked(m_showing == Showing::Current);
    m_NewButton->setChecked(m_showing == Showing::New);
    const QSize size = viewSize();
    const LoginScene scene = m_source->scene(m_showing, size);
    m_shown = LoginWindowMockup::render(scene, size);
    m_View->setPixmap(QPixmap::fromImage(m_shown));
    m_View->setFixedSize(size);
    // Unless New shows a dropped image, the message names the current image, even on New with only
    // a new logo.
    const bool fromDrop = m_showing == Showing::New && m_source->hasNewImage();
    m_Problem->setText(fromDrop ? QStringLiteral("The new login image cannot be read.")
                                : QStringLiteral("The current login image cannot be read."));
    m_Problem->setVisible(scene.background.isNull());
}

LoginScene LoginWindowPreview::fullScene() const
{
    return m_source->scene(m_showing, m_source->screen());
}

QImage LoginWindowPreview::fullMockup() const
{
    return LoginWindowMockup::render(fullScene(), m_source->screen());
}

QCoro::Task<> LoginWindowPreview::SaveButton_Action()
{
    // After the await, this may dangle; self becomes null instead.
    QPointer<LoginWindowPreview> self(this);
    const QString path = co_await platform().dialogs.saveFileName(QStringLiteral("Save as PNG"),
                                                                  QStringLiteral("Login Window.png"));
    // Nothing is left to save when the window closed while the dialog was open.
    if (path.isEmpty() || !self)
        co_return;
    const QImage mockup = self->fullMockup();
    // The chosen path is converted to the local file-name encoding before it becomes a FileHandle.
    if (!savePng(mockup, FileHandle(QFile::encodeName(path).toStdString())))
        co_await platform().dialogs.messageBox(QStringLiteral("The picture could not be saved as ") + path);
}
