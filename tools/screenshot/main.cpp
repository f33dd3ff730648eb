// Starts the program on a volume and home folder given as the program's own options, waits
// for the main window's open sequence, drops the pictures given (if any) on the two drop
// targets, and renders the windows to PNG files:
//   sceneva-screenshot --out DIR [--drop-image FILE] [--drop-logo FILE] [--set] [--reset]
//                      [program options]
// --set clicks the install button after the drops and --reset the restore button after that;
// each waits for its job and renders the main window again (after-set.png, after-reset.png).
// The login-window mock-up is written at the target screen's full size (login-window.png),
// showing the dropped pictures where there are any, and its window as shown (login-window-preview.png).
// Prints the path of every file written; exits non-zero when no window could be rendered.

#include "CapturingDialogs.h"
#include "app/Startup.h"
#include "platform/HostPlatform.h"
#include "platform/Options.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "ui/AboutSceneva.h"
#include "ui/LoginWindowPreview.h"
#include "ui/MainWin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <chrono>
#include <memory>

namespace {

constexpr std::chrono::seconds kOpenSequenceLimit{30};

int fail(const QString& message)
{
    QTextStream(stderr) << "sceneva-screenshot: " << message << Qt::endl;
    return 1;
}

// Takes --NAME VALUE or --NAME=VALUE out of the arguments, which otherwise belong to the program.
QString takeOption(QStringList& arguments, const QString& name)
{
    QString value;
    const QString option = QStringLiteral("--") + name;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if ((argument == option || argument == option.mid(1)) && i + 1 < arguments.size()) {
            value = arguments.at(i + 1);
            arguments.remove(i, 2);
            --i;
        } else if (argument.startsWith(option + u'=')) {
            value = argument.mid(option.size() + 1);
            arguments.remove(i);
            --i;
        }
    }
    return value;
}

// Takes --NAME out of the arguments; true when it was there.
bool takeFlag(QStringList& arguments, const QString& name)
{
    const qsizetype before = arguments.size();
    arguments.removeAll(QStringLiteral("--") + name);
    return arguments.size() != before;
}

// Runs the event loop until no sequence runs in the main window or time is up; true when none runs.
bool waitForIdle(MainWin* main)
{
    if (main->isIdle())
        return true;
    QEventLoop loop;
    QTimer::singleShot(kOpenSequenceLimit, &loop, &QEventLoop::quit);
    QObject::connect(main, &MainWin::idle, &loop, &QEventLoop::quit);
    loop.exec();
    return main->isIdle();
}

// Clicks the button as the user would and runs the event loop until the job it started ends.
void runJob(MainWin* main, QAbstractButton* button)
{
    button->click();
    waitForIdle(main);
}

// Drops the file as the user would, through the target's own handler; waits while a message
// box it shows is captured.
void drop(QCoro::Task<> handler)
{
    QEventLoop loop;
    QTimer::singleShot(kOpenSequenceLimit, &loop, &QEventLoop::quit);
    auto done = std::make_shared<bool>(false);
    auto waiter = [](QCoro::Task<> task, QPointer<QEventLoop> loop, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(task);
        *done = true;
        if (loop)
            loop->quit();
    }(std::move(handler), &loop, done);
    if (!*done)
        loop.exec();
}

FileHandle fileOption(const QString& path)
{
    return FileHandle(std::filesystem::absolute(QFile::encodeName(path).toStdString()));
}

// The open window of that class, without creating one as the windows' own accessors would.
template <typename Window>
Window* openWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Window*>(window))
            return found;
    return nullptr;
}

// Runs the event loop until the main window has opened, a quit was asked for, or time is up.
void waitForOpenSequence(CapturingDialogs& dialogs)
{
    QEventLoop loop;
    QTimer::singleShot(kOpenSequenceLimit, &loop, &QEventLoop::quit);
    QObject::connect(&dialogs, &CapturingDialogs::quitRequestedSignal, &loop, &QEventLoop::quit);
    if (MainWin* main = openWindow<MainWin>())
        QObject::connect(main, &MainWin::openSequenceFinished, &loop, &QEventLoop::quit);
    if (!dialogs.quitRequested())
        loop.exec();
}

bool save(QWidget* window, const QDir& folder, const QString& name, QStringList& files)
{
    QApplication::processEvents();
    const QString file = folder.filePath(name);
    if (!window->grab().save(file))
        return false;
    files.append(file);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sceneva"));

    QStringList arguments = QApplication::arguments();
    const QString outputFolder = takeOption(arguments, QStringLiteral("out"));
    const QString dropImage = takeOption(arguments, QStringLiteral("drop-image"));
    const QString dropLogo = takeOption(arguments, QStringLiteral("drop-logo"));
    const bool set = takeFlag(arguments, QStringLiteral("set"));
    const bool reset = takeFlag(arguments, QStringLiteral("reset"));
    if (outputFolder.isEmpty())
        return fail(QStringLiteral("--out DIR is required"));
    QString error;
    auto options = parseOptions(arguments, &error);
    if (!options)
        return fail(error);
    options->host.executable = SCENEVA_BUNDLE_EXECUTABLE;
    const QDir folder(outputFolder);
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(outputFolder));

    CapturingDialogs dialogs(folder);
    const HostPlatform platform(options->host, nullptr, &dialogs);

    startProgram();
    waitForOpenSequence(dialogs);

    QStringList files = dialogs.files();
    if (MainWin* main = openWindow<MainWin>(); main && !dialogs.quitRequested()) {
        if (!dropImage.isEmpty())
            drop(main->IWNew_DropObject(fileOption(dropImage)));
        if (!dropLogo.isEmpty())
            drop(main->RoundRectangle2_DropObject(fileOption(dropLogo)));
        main->TabMenu()->setCurrentIndex(0);
        if (set && !dialogs.quitRequested()) {
            runJob(main, main->SetButton());
            save(main, folder, QStringLiteral("after-set.png"), files);
        }
        if (reset && !dialogs.quitRequested()) {
            runJob(main, main->ResetButton());
            save(main, folder, QStringLiteral("after-reset.png"), files);
        }
    }
    files << dialogs.files();
    files.removeDuplicates();
    if (MainWin* main = openWindow<MainWin>()) {
        main->TabMenu()->setCurrentIndex(0);
        save(main, folder, QStringLiteral("main-login-image.png"), files);
        main->TabMenu()->setCurrentIndex(1);
        save(main, folder, QStringLiteral("main-login-logo.png"), files);
        main->TabMenu()->setCurrentIndex(0);
        main->AboutScenevaMenu_Action();
        save(AboutSceneva::instance(), folder, QStringLiteral("about.png"), files);
        main->PreviewLoginWindowMenu_Action();
        // The window opens once the picture module has loaded, which the start began.
        QElapsedTimer waited;
        waited.start();
        while (!LoginWindowPreview::openWindow() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (LoginWindowPreview* preview = LoginWindowPreview::openWindow()) {
            const QString file = folder.filePath(QStringLiteral("login-window.png"));
            if (savePng(preview->fullMockup(), fileOption(file)))
                files.append(file);
            save(preview, folder, QStringLiteral("login-window-preview.png"), files);
            preview->close();
        }
    }
    for (const QString& file : files)
        QTextStream(stdout) << file << Qt::endl;

    // Close as a user would, so the close handler leaves the working folder as a real run does.
    if (MainWin* main = openWindow<MainWin>(); main && !dialogs.quitRequested()) {
        QEventLoop loop;
        QTimer::singleShot(kOpenSequenceLimit, &loop, &QEventLoop::quit);
        QObject::connect(&dialogs, &CapturingDialogs::quitRequestedSignal, &loop, &QEventLoop::quit);
        main->close();
        if (!dialogs.quitRequested())
            loop.exec();
    }

    // A window is deleted only once no sequence runs in it any more.
    if (MainWin* main = openWindow<MainWin>(); main && !waitForIdle(main))
        return fail(QStringLiteral("the main window did not finish its sequences"));
    // Windows first: they must not outlive the platform they were built on.
    delete openWindow<AboutSceneva>();
    delete openWindow<MainWin>();
    return files.isEmpty() ? 1 : 0;
}
