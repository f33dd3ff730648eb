/*
 * Builds and shows the single About window: a fixed-size dialog painted with a built-in picture,
 * with captions and blue link labels in a group box, a version label, two text labels and a Donate
 * button. Each link and the button opens an address through the platform desktop. instance()
 * reuses the open window through a QPointer that clears when the window, deleted on close, goes
 * away. Any mouse press or non-modifier key closes the window, and Ctrl+Q then also quits.
 */
#include "AboutSceneva.h"

#include "Addresses.h"
#include "artwork/BuiltinPictures.h"
#include "LinkLabel.h"
#include "MacFont.h"
#include "MenuBar1.h"
#include "platform/Desktop.h"
#include "platform/Platform.h"
#include "platform/WindowPlacement.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr QSize kWindowSize(640, 300);
// In window coordinates; labels placed inside the box are shifted by its top-left, so {41, 215,
// 105, 12} becomes {11, 10, 105, 12}.
const QRect kGroupRect(30, 205, 580, 68);

QPointer<AboutSceneva>& openWindow()
{
    // Null again once the window is deleted on close, so the next instance() builds a new one.
    static QPointer<AboutSceneva> window;
    return window;
}

// The one-line labels are 12 high for a 12-point face, less than a line of it. Set on the
// bottom edge, only the room above the capitals is cut, where centring would also cut the
// descenders of "g" and "p".
constexpr Qt::Alignment kShortLine = Qt::AlignBottom;

// Written as a template so it serves both QLabel and LinkLabel. An alignment without a vertical
// part gets AlignVCenter: AlignHCenter becomes AlignHCenter | AlignVCenter, while AlignRight |
// AlignBottom stays as it is.
template <typename Label>
Label* styled(Label* label, const char* name, const QFont& font, const QColor& colour, Qt::Alignment alignment)
{
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(alignment & Qt::AlignVertical_Mask ? alignment : alignment | Qt::AlignVCenter);
    return label;
}

// The captions and links of the group box; their rectangles are in window coordinates.
QLabel* caption(QGroupBox* box, const char* name, const QString& text, const QRect& rect)
{
    auto* label = styled(new QLabel(text, box), name, macFont("Helvetica", 12, FontStyle::Bold), Qt::black, Qt::AlignRight | kShortLine);
    label->setGeometry(rect.translated(-kGroupRect.topLeft()));
    return label;
}

LinkLabel* link(QGroupBox* box, const char* name, const QString& text, const QRect& rect)
{
    auto* label = styled(new LinkLabel(text, box), name, macFont("Helvetica", 12), QColor(0, 0, 255), Qt::AlignRight | kShortLine);
    label->setGeometry(rect.translated(-kGroupRect.topLeft()));
    return label;
}

bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

// An open window is returned as it is; a new one shows itself from its constructor.
AboutSceneva* AboutSceneva::instance()
{
    QPointer<AboutSceneva>& window = openWindow();
    if (!window)
        window = new AboutSceneva();
    return window;
}

QString AboutSceneva::versionText(int major, int minor, int revision, int nonRelease)
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    if (nonRelease != 0)
        text += QStringLiteral(".%1").arg(nonRelease);
    return text + QLatin1Char(' ');
}

AboutSceneva::AboutSceneva()
{
    setObjectName(QStringLiteral("AboutSceneva"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the About window alone never ends the program; only its Ctrl+Q does.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("About Sceneva"));
    // CustomizeWindowHint keeps only the title and close button that are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWindowSize);
    centreOnMainScreen(*this);
    // Controls are made before show(), so the first paint already has them.
    createControls();
    show();
}

void AboutSceneva::createControls()
{
    m_GroupBox1 = new QGroupBox(this);
    m_GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_GroupBox1->setFont(macFont("System", 12));
    m_GroupBox1->setGeometry(kGroupRect);
    // The group box only frames the addresses; a click on it is a click on the background.
    m_GroupBox1->installEventFilter(this);

    // Captions are right-aligned to end at x 146, and links are right-aligned inside 308–588.
    m_StaticText1 = caption(m_GroupBox1, "StaticText1", QStringLiteral("Home Page:"), {41, 215, 105, 12});
    m_StaticText2 = link(m_GroupBox1, "StaticText2", QLatin1String(Addresses::homePage), {308, 215, 280, 12});
    m_StaticText3 = caption(m_GroupBox1, "StaticText3", QStringLiteral("Email:"), {41, 234, 105, 12});
    m_StaticText4 = link(m_GroupBox1, "StaticText4", QLatin1String(Addresses::contactMail), {308, 234, 280, 12});
    m_StaticText7 = caption(m_GroupBox1, "StaticText7", QStringLiteral("More Products:"), {26, 253, 120, 12});
    m_StaticText8 = link(m_GroupBox1, "StaticText8", QLatin1String(Addresses::moreProducts), {308, 253, 280, 12});
    connect(m_StaticText2, &LinkLabel::pressed, this, &AboutSceneva::StaticText2_MouseDown);
    connect(m_StaticText4, &LinkLabel::pressed, this, &AboutSceneva::StaticText4_MouseDown);
    connect(m_StaticText8, &LinkLabel::pressed, this, &AboutSceneva::StaticText8_MouseDown);

    m_StaticText5 = styled(new QLabel(QStringLiteral("© 2008-2020 Dravik. All rights reserved."), this),
                           "StaticText5", macFont("Gill", 11, FontStyle::Italic), Qt::black, Qt::AlignHCenter);
    m_StaticText5->setGeometry(119, 276, 400, 20);

    m_AppVersion = styled(new QLabel(QStringLiteral("Version"), this), "AppVersion", macFont("Helvetica", 12),
                          Qt::black, Qt::AlignRight | kShortLine);
    m_AppVersion->setGeometry(519, 23, 100, 12);
    // Replaces the "Version" placeholder with the real number.
    AppVersion_Open();

    m_Separator1 = new QFrame(this);
    m_Separator1->setObjectName(QStringLiteral("Separator1"));
    m_Separator1->setFrameShape(QFrame::HLine);
    m_Separator1->setFrameShadow(QFrame::Sunken);
    m_Separator1->setGeometry(194, 270, 250, 4);

    m_StaticText6 = styled(new QLabel(QStringLiteral("In remembrance of\nmy father † 08 2006."), this), "StaticText6",
                           macFont("Helvetica", 12, FontStyle::BoldItalic), Qt::black, Qt::AlignHCenter);
    m_StaticText6->setGeometry(480, 178, 140, 29);

    m_Label1 = styled(new QLabel(QStringLiteral("If you find this application useful,\n"
                                                "please consider making a donation.\n"
                                                "Any amount is appreciated.\n"
                                                "Your contribution makes it possible\n"
                                                "for us to develop and improve\n"
                                                "easy-to-use tools."),
                                 this),
                      "Label1", macFont("Lucida Grande", 11), Qt::black, Qt::AlignHCenter);
    m_Label1->setGeometry(29, 32, 205, 85);

    m_PushButton1 = new QPushButton(QStringLiteral("Donate"), this);
    m_PushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_PushButton1->setFont(macFont("Lucida Grande", 11));
    m_PushButton1->setGeometry(94, 122, 75, 18);
    // Every key belongs to the window, which closes on it; a focused button would take
    // Space and Return for itself.
    m_PushButton1->setFocusPolicy(Qt::NoFocus);
    // Not a default button either, so Return reaches keyPressEvent() and closes the window.
    m_PushButton1->setAutoDefault(false);
    connect(m_PushButton1, &QPushButton::clicked, this, &AboutSceneva::PushButton1_Action);
}

void AboutSceneva::AppVersion_Open()
{
    m_AppVersion->setText(versionText(SCENEVA_VERSION_MAJOR, SCENEVA_VERSION_MINOR, SCENEVA_VERSION_PATCH,
                                      SCENEVA_VERSION_TWEAK));
}

void AboutSceneva::StaticText2_MouseDown()
{
    platform().desktop.openUrl(Addresses::homePageUrl());
}

void AboutSceneva::StaticText4_MouseDown()
{
    platform().desktop.openUrl(Addresses::contactMailUrl());
}

void AboutSceneva::StaticText8_MouseDown()
{
    platform().desktop.openUrl(Addresses::moreProductsUrl());
}

void AboutSceneva::PushButton1_Action()
{
    platform().desktop.openUrl(Addresses::donationUrl());
}

void AboutSceneva::paintEvent(QPaintEvent*)
{
    // With no picture, the window shows its plain background.
    if (const Picture background = BuiltinPictures::AboutScenevaBG3_640x300_Lion2())
        QPainter(this).drawImage(QPoint(0, 0), *background);
}

void AboutSceneva::keyPressEvent(QKeyEvent* event)
{
    // A modifier pressed on its own is only the start of a key; closing on it would leave no
    // way to type Ctrl+Q here.
    if (isModifierOnly(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Closes first, so Ctrl+Q quits with the About window already closed.
    close();
    // Ctrl stands for the Mac's Command key. Shift+Ctrl+Q is not "q" and does not quit.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Shift+Ctrl gives Shift | Control, which is not equal to ControlModifier; only the keypad bit
    // is ignored.
    if (event->key() == Qt::Key_Q && modifiers == Qt::ControlModifier)
        MenuBar1::quitCommand();
    event->ignore();
}

void AboutSceneva::mousePressEvent(QMouseEvent* event)
{
    // Any press that reaches the window itself closes it.
    close();
    event->ignore();
}

bool AboutSceneva::eventFilter(QObject* watched, QEvent* event)
{
    // The box is closed on like the background. The base result lets the press still go on to the
    // box.
    if (watched == m_GroupBox1 && event->type() == QEvent::MouseButtonPress)
        close();
    return QWidget::eventFilter(watched, event);
}
