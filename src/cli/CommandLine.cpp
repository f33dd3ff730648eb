/*
 * Runs the program without a window. run parses and checks the words, starts a Qt application on
 * the offscreen platform, and queues runToExit, whose result becomes the exit status. runCommand
 * either lists volumes or chooses one volume and claims it. runOnVolume then classifies the
 * system, answers status, and checks the screen size and write access. Next it loads the picture
 * module, reads any new picture and opens a VolumeSession with a TerminalView. Finally it writes a
 * preview or runs one job and reports the outcome. TerminalDialogs answers the dialogs, using
 * answers preset from the options.
 */
#include "CommandLine.h"

#include "CliArguments.h"
#include "ExitStatus.h"
#include "Terminal.h"
#include "TerminalDesktop.h"
#include "TerminalDialogs.h"
#include "TerminalView.h"
#include "VolumeReport.h"

#include "app/ArtworkLocations.h"
#include "app/StartupFailure.h"
#include "app/SystemCode.h"
#include "app/VersionGate.h"
#include "app/VolumeFinder.h"
#include "artwork/LoginSceneSource.h"
#include "artwork/LoginWindowMockup.h"
#include "artwork/PictureIntake.h"
#include "jobs/FreshBackupTh.h"
#include "jobs/NoLogoTh.h"
#include "jobs/ReSetTh.h"
#include "jobs/SetTh.h"
#include "platform/HostServices.h"
#include "platform/OffThread.h"
#include "platform/Options.h"
#include "platform/PictureModule.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "privileged/WritableDestination.h"
#include "session/VolumeChoice.h"
#include "session/VolumeSession.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QJsonDocument>
#include <cstdio>
#include <memory>

namespace fs = std::filesystem;

namespace CommandLine {
namespace {

using Terminal::pathText;
using Terminal::say;

// run prints this to stdout for any help option, before a command is required.
const char kHelp[] = R"(Usage: sceneva [OPTIONS]                 open the window
       sceneva [OPTIONS] COMMAND [ARGS]   work without a display

Shows and changes the login window artwork of a Mac OS X 10.5 to 10.8 system volume.

Commands:
  volumes                  list the Mac OS X volumes found among the mounted file systems
  status                   the volume, its system, the current login image and logo, the backups
  set-image FILE           install FILE (JPEG or PNG) as the login image
  set-logo FILE            install FILE (JPEG, PNG, TIFF or Photoshop) as the login logo
  no-logo                  make the login window show no logo
  restore image|logo [--from BUILD]
                           put the system's own login image or logo back from its backup;
                           after a system update, --from names the older build whose backup
                           to put back (without it, such a restore is declined)
  backup --fresh           back up the artwork the system shows now as its original
  preview --out FILE.png [--image FILE] [--logo FILE]
                           write the login window as the target shows it, at its screen size

Options:
  --root FOLDER            folder that holds the system volume (default: / or the one mounted Mac volume)
  --home FOLDER            home folder whose Library holds the working folder (default: one per volume
                           under $XDG_DATA_HOME/sceneva/volumes)
  --system-version 10.8.2  use this system version instead of the volume's SystemVersion.plist
  --screen WIDTHxHEIGHT    the Mac's main screen size; commands that fit a picture need it
  --elevation pkexec|none  how system files are changed: through pkexec (asks for an administrator
                           password, in the terminal when no desktop agent runs) or directly
  --adopt FOLDER           use the backup in FOLDER (a working folder com.dravik.sceneva, or an
                           earlier version's com.dravik.Prefs) as the originals, when it belongs to
                           this volume and build; the backups there already are kept, dated. At a
                           volume's first start a backup found is named on stderr, never adopted
                           without --adopt
  --json                   print results as JSON
  -h, --help               this text
  -v, --version            the version

Progress and messages go to stderr, results to stdout.

Exit statuses:
  0  success
  1  failed; the cause is on stderr
  2  usage: the command line is wrong
  3  the password was refused or cancelled, or the change was refused
  4  the volume is mounted read-only; nothing was changed
  5  another Sceneva has this volume open
  6  the picture cannot be read
)";

QString versionText()
{
    return QStringLiteral("Sceneva %1.%2.%3").arg(SCENEVA_VERSION_MAJOR).arg(SCENEVA_VERSION_MINOR).arg(SCENEVA_VERSION_PATCH);
}

// Tells the problem through say, adds a hint on stderr, and returns the usage status for the
// caller to return at once.
int usage(const QString& text)
{
    say(text);
    std::fprintf(stderr, "Try 'sceneva --help'.\n");
    return ExitStatus::Usage;
}

// Results go to stdout as UTF-8 and are flushed at once, so each is out before any later message.
void print(const QString& text)
{
    std::fputs(qUtf8Printable(text), stdout);
    std::fflush(stdout);
}

void printJson(const QJsonDocument& document)
{
    print(QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
}

// A file named on the command line, as the window takes a dropped one.
FileHandle givenFile(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return FileHandle(error ? path : absolute);
}

bool isJob(const QString& command)
{
    // Of the commands parse accepts, all but these three change the volume: set-image, set-logo,
    // no-logo, restore and backup.
    return command != u"volumes" && command != u"status" && command != u"preview";
}

// The operands and options each command takes; a usage problem, or none.
std::optional<QString> checkWords(const CliArguments& args)
{
    const QString& command = args.command;
    // set-image, set-logo and restore take exactly one operand, every other command none. Example:
    // restore image logo has two and is refused.
    const size_t wanted = command == u"set-image" || command == u"set-logo" || command == u"restore" ? 1 : 0;
    if (args.operands.size() != wanted)
        return wanted == 1 ? QStringLiteral("%1 wants one operand").arg(command)
                           : QStringLiteral("%1 takes no operand").arg(command);
    // By now restore has exactly one operand, so operands[0] exists.
    if (command == u"restore" && args.operands[0] != "image" && args.operands[0] != "logo")
        return QStringLiteral("restore wants image or logo");
    if (command == u"backup" && !args.fresh)
        return QStringLiteral("backup wants --fresh: it replaces the backups of the original artwork");
    if (command != u"backup" && args.fresh)
        return QStringLiteral("--fresh belongs to backup");
    if (command != u"restore" && args.from)
        return QStringLiteral("--from belongs to restore");
    if (args.from && args.from->isEmpty())
        return QStringLiteral("--from wants the build whose backup to restore, e.g. 12B19");
    // --adopt is accepted only with a job or with preview, the commands that open the volume;
    // volumes and status refuse it.
    if (args.adopt && !isJob(command) && command != u"preview")
        return QStringLiteral("--adopt belongs to a command that opens the volume");
    if (args.adopt && args.fresh)
        return QStringLiteral("give either --adopt or backup --fresh: each replaces the backups");
    if (command == u"preview" && !args.out)
        return QStringLiteral("preview wants --out FILE.png");
    if (command != u"preview" && (args.out || args.image || args.logo))
        return QStringLiteral("--out, --image and --logo belong to preview");
    return std::nullopt;
}

// These words appear in the plain-text line and in the JSON outcome field; a kind not listed gives
// an empty string.
QString outcomeName(JobOutcome::Kind kind)
{
    switch (kind) {
    case JobOutcome::Kind::Done:
        return QStringLiteral("done");
    case JobOutcome::Kind::Cancelled:
        return QStringLiteral("cancelled");
    case JobOutcome::Kind::Declined:
        return QStringLiteral("declined");
    case JobOutcome::Kind::Refused:
        return QStringLiteral("refused");
    case JobOutcome::Kind::Failed:
        return QStringLiteral("failed");
    case JobOutcome::Kind::NotPrepared:
        return QStringLiteral("not prepared");
    case JobOutcome::Kind::Ended:
        return QStringLiteral("ended");
    }
    return QString();
}

// Cancelled, declined and refused all map to Refused; failed, not prepared and ended all map to
// Failed.
int exitStatusOf(JobOutcome::Kind kind)
{
    switch (kind) {
    case JobOutcome::Kind::Done:
        return ExitStatus::Success;
    case JobOutcome::Kind::Cancelled:
    case JobOutcome::Kind::Declined:
    case JobOutcome::Kind::Refused:
        return ExitStatus::Refused;
    case JobOutcome::Kind::Failed:
    case JobOutcome::Kind::NotPrepared:
    case JobOutcome::Kind::Ended:
        break;
    }
    return ExitStatus::Failed;
}

// / when it holds a Mac system, then the Mac volumes mounted; a mount that does not answer holds
// nothing up, and is listed as such.
QCoro::Task<std::vector<VolumeCandidate>> findVolumes()
{
    // The root probe comes first, so a system on / is listed before the mounted ones. The search
    // of the mounts is bounded by the finder's answer limit. markSameUuid then runs over the whole
    // list, so the root and the mounts are compared with each other.
    Volumes& volumes = platform().system.volumes();
    std::vector<VolumeCandidate> found;
    if (auto root = VolumeFinder::probe("/", volumes))
        found.push_back(std::move(*root));
    auto search = VolumeFinder::candidatesWithin(volumes, VolumeFinder::kAnswerLimit);
    std::vector<VolumeCandidate> mounted = co_await std::move(search);
    for (VolumeCandidate& candidate : mounted)
        found.push_back(std::move(candidate));
    VolumeFinder::markSameUuid(found);
    co_return found;
}

// The volume the command works on: the one given, / when it holds a Mac system, or the one Mac
// volume mounted. Empty with the exit status when there is none or more than one.
QCoro::Task<std::optional<fs::path>> chooseVolume(const Options& options, int& status)
{
    // A given --root skips the search, and its folder is not examined here.
    if (options.rootGiven)
        co_return options.host.root;
    std::vector<VolumeCandidate> found = co_await findVolumes();
    // Mounts that did not answer are dropped before counting, so one unresponsive mount does not
    // turn a single volume into a choice.
    std::erase_if(found, [](const VolumeCandidate& candidate) { return !candidate.answered; });
    if (found.size() == 1)
        co_return found.front().root;
    if (found.empty()) {
        say(QStringLiteral("No Mac OS X 10.5 to 10.8 volume is mounted. Mount one (for example "
                           "sudo mount -t hfsplus -o force,rw /dev/sdb2 /mnt/mac) or name a folder with --root."));
        status = ExitStatus::Failed;
        co_return std::nullopt;
    }
    say(QStringLiteral("Several Mac OS X volumes are mounted; choose one with --root:"));
    for (const VolumeCandidate& candidate : found)
        say(QStringLiteral("  %1  (%2)").arg(pathText(candidate.root), candidate.release.productVersion));
    // Several volumes is a usage problem, because the person must name one; no volume at all is a
    // failure.
    status = ExitStatus::Usage;
    co_return std::nullopt;
}

// Passed by value into the coroutines, but it holds only references, so args, options and dialogs
// must outlive the whole run.
struct Run {
    const CliArguments& args;
    const Options& options;
    TerminalDialogs& dialogs;
};

QCoro::Task<bool> pictureModuleReady()
{
    // Loading starts here and is awaited before any picture is read. When it fails, the command
    // ends as failed after telling the module's problem.
    PictureModule::startLoading();
    const bool ready = co_await PictureModule::loaded();
    if (!ready)
        say(PictureIntake::moduleProblemText());
    co_return ready;
}

// The new picture read as a drop reads it; false when it cannot be, and the person was told.
QCoro::Task<bool> takePicture(Run run, VolumeSession& session, TerminalView& view)
{
    // Only set-image and set-logo call this, each with the one operand checkWords required.
    const FileHandle file = givenFile(run.args.operands.front());
    if (run.args.command == u"set-image") {
        // The read runs on a worker thread with the time taken now, before the read, which
        // stampedImagePreview needs to judge the stamp.
        QFuture<PictureIntake::StampedPreview> reading = offThread<PictureIntake::StampedPreview>(
            [file, now = platform().system.currentTime()] { return PictureIntake::stampedImagePreview(file, now); });
        PictureIntake::StampedPreview read = co_await reading;
        if (!read.picture) {
            co_await platform().dialogs.messageBox(PictureIntake::refusalText(QStringLiteral("ERR#601")));
            co_return false;
        }
        // Session fields are set only after a successful read, so a refused picture leaves the
        // session untouched.
        session.Pfad = file;
        view.showNewImage(read.picture);
        session.newImageRead = std::move(read);
        co_return true;
    }
    QFuture<PictureIntake::LogoRead> reading = offThread<PictureIntake::LogoRead>([file] { return PictureIntake::newLogo(file); });
    const PictureIntake::LogoRead read = co_await reading;
    // A Photoshop file whose module could not load has no logo either. readerMissing is tested
    // first, so the module's problem is told instead of the plain refusal.
    if (read.readerMissing || !read.logo) {
        const QString text = read.readerMissing ? PictureIntake::photoshopProblemText()
                                                : PictureIntake::refusalText(QStringLiteral("ERR#603"));
        co_await platform().dialogs.messageBox(text);
        co_return false;
    }
    session.PfadLogo = file;
    // Only the logo to install is kept; the backdrop newLogo also makes is not used here.
    session.MyLogo = read.logo->logo;
    co_return true;
}

QCoro::Task<JobOutcome> runJob(const QString& command, VolumeSession& session, TerminalView& view)
{
    // set-image and set-logo share SetTh. The last call handles backup, the only job left after
    // the tests above.
    if (command == u"set-image" || command == u"set-logo")
        co_return co_await SetTh(session, view);
    if (command == u"no-logo")
        co_return co_await NoLogoTh(session, view);
    if (command == u"restore")
        co_return co_await ReSetTh(session, view);
    co_return co_await FreshBackupTh(session, view);
}

// The number picks both the TerminalView's page and the file runOnVolume checks for a read-only
// mount: 0 the image file, 1 the logo file. restore logo counts as the logo side.
int page(const CliArguments& args)
{
    const QString& command = args.command;
    if (command == u"set-logo" || command == u"no-logo")
        return 1;
    if (command == u"restore")
        return args.operands.front() == "logo" ? 1 : 0;
    return 0;
}

// Plain text is one line, such as restore: declined: cause. JSON adds the messages the dialogs
// collected and the volume's status.
void report(const Run& run, const JobOutcome& outcome, std::optional<qint32> code)
{
    if (!run.args.json) {
        const QString cause = outcome.cause.isEmpty() ? QString() : QStringLiteral(": ") + outcome.cause;
        print(QStringLiteral("%1: %2%3\n").arg(run.args.command, outcomeName(outcome.kind), cause));
        return;
    }
    QJsonObject result{{QStringLiteral("command"), run.args.command},
                       {QStringLiteral("outcome"), outcomeName(outcome.kind)},
                       {QStringLiteral("cause"), outcome.cause},
                       {QStringLiteral("messages"), QJsonArray::fromStringList(run.dialogs.messages())}};
    result.insert(QStringLiteral("status"), VolumeReport::status(code));
    printJson(QJsonDocument(result));
}

// The login window as the target shows it, written at its screen's size.
QCoro::Task<int> writePreview(Run run, VolumeSession& session)
{
    // The given image is read once, by the fitting that draws it: a picture that cannot be read
    // leaves the scene without its background.
    LoginSceneSource::Dropped dropped;
    // Only the image goes into the source; a given logo is read separately below and replaces the
    // scene's logo.
    if (run.args.image)
        dropped.image = givenFile(*run.args.image);
    const QSize screen = platform().system.mainScreenSize();
    // With either picture given the scene shows New, which takes from the system whatever was not
    // given.
    const bool anyNew = run.args.image || run.args.logo;
    const LoginSceneSource source(session.SysVer, screen, dropped);
    // The scene is built and drawn at the screen's own size, so the written preview is full size.
    LoginScene scene = source.scene(anyNew ? LoginSceneSource::Showing::New : LoginSceneSource::Showing::Current, screen);
    // With --image, a null background means the image could not be read. The refusal is shown and
    // nothing is written.
    if (run.args.image && scene.background.isNull()) {
        co_await platform().dialogs.messageBox(PictureIntake::refusalText(QStringLiteral("ERR#601")));
        co_return ExitStatus::BadPicture;
    }
    if (run.args.logo) {
        // Unlike takePicture's read, this one runs on the current thread.
        const PictureIntake::LogoRead read = PictureIntake::newLogo(givenFile(*run.args.logo));
        if (!read.logo) {
            co_await platform().dialogs.messageBox(read.readerMissing ? PictureIntake::photoshopProblemText()
                                                                      : PictureIntake::refusalText(QStringLiteral("ERR#603")));
            co_return ExitStatus::BadPicture;
        }
        scene.logo = read.logo->logo;
    }
    const QImage mockup = LoginWindowMockup::render(scene, screen);
    const FileHandle out = givenFile(*run.args.out);
    if (!savePng(mockup, out)) {
        say(QStringLiteral("The picture could not be saved as %1").arg(pathText(*run.args.out)));
        co_return ExitStatus::Failed;
    }
    if (run.args.json)
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("command"), run.args.command},
                                            {QStringLiteral("outcome"), QStringLiteral("done")},
                                            {QStringLiteral("file"), VolumeReport::file(out)}}));
    else
        print(QStringLiteral("preview: %1\n").arg(out.displayPath()));
    co_return ExitStatus::Success;
}

// The open sequence, as the window runs it at its start; false when it could not end, and the
// person was told.
QCoro::Task<bool> openSession(VolumeSession& session, TerminalView& view, TerminalDialogs& dialogs)
{
    // Any exception from open is caught and shown as startup problem #104 instead of being passed
    // on. A quit asked through a dialog during the open also counts as not opened.
    bool opened = false;
    bool failed = false;
    try {
        opened = co_await session.open(view);
    } catch (...) {
        failed = true;
    }
    if (failed)
        co_await showStartupFailure(problemText(QStringLiteral("#104")));
    co_return opened && !failed && !dialogs.quitAsked();
}

QCoro::Task<int> runOnVolume(Run run)
{
    SystemInfo& system = platform().system;
    const QString& command = run.args.command;
    // classify gives no code for a system outside the supported range. status still reports then;
    // every other command stops.
    const std::optional<qint32> code = VersionGate::classify(system);
    if (command == u"status") {
        const QJsonObject status = VolumeReport::status(code);
        run.args.json ? printJson(QJsonDocument(status)) : print(VolumeReport::text(status));
        if (!code)
            say(VersionGate::refusalProblem());
        // status prints its report even without a code, but exits Failed then.
        co_return code ? ExitStatus::Success : ExitStatus::Failed;
    }
    if (!code) {
        co_await showStartupFailure(VersionGate::refusalProblem());
        co_return ExitStatus::Failed;
    }
    // A fitting would take the size of a screen that is not there.
    const bool fits = command == u"preview" || (command == u"set-image" && *code >= SystemCode::Lion);
    if (fits && !run.options.host.screen)
        co_return usage(QStringLiteral("%1 fits the picture to the Mac's screen: give its size with --screen WIDTHxHEIGHT").arg(command));
    if (isJob(command)) {
        const ArtworkLocations at(system, *code);
        // Checked before the session opens, so a read-only mount refuses the job without anything
        // on the volume being touched.
        if (const auto readOnly = readOnlyRefusal(page(run.args) == 0 ? at.imageFile() : at.logoFile())) {
            say(*readOnly);
            co_return ExitStatus::ReadOnly;
        }
    }
    if (!co_await pictureModuleReady())
        co_return ExitStatus::Failed;
    VolumeSession session;
    TerminalView view(page(run.args));
    // The picture is read before anything is done on the volume, so that a file that is no
    // picture changes nothing at all.
    if (command == u"set-image" || command == u"set-logo") {
        const bool taken = co_await takePicture(run, session, view);
        if (!taken)
            co_return ExitStatus::BadPicture;
    }
    // checkWords has required --fresh for backup, so every question is answered yes.
    if (command == u"backup")
        run.dialogs.answerQuestions(true);
    if (run.args.adopt)
        session.adoptFrom = givenFile(*run.args.adopt).nativePath();
    // Only with --from is an answer preset, accepting the restore of that build's backup.
    if (command == u"restore" && run.args.from)
        run.dialogs.answerOnly(restoreOtherBuildAccept(*run.args.from));
    const bool opened = co_await openSession(session, view, run.dialogs);
    if (!opened)
        co_return ExitStatus::Failed;
    int status = ExitStatus::Success;
    if (command == u"preview") {
        status = co_await writePreview(run, session);
    } else {
        // Starts as failed, so when the job throws, the empty catch leaves this outcome to be
        // reported.
        JobOutcome outcome = JobOutcome::of(JobOutcome::Kind::Failed, QStringLiteral("the job stopped half-way"));
        try {
            outcome = co_await runJob(command, session, view);
        } catch (...) {
            // As in the window: a job ends where it stood on what it does not handle itself.
        }
        // A job that finished while a quit was asked is reported as ended instead of done, and
        // exits Failed.
        if (run.dialogs.quitAsked() && outcome.isDone())
            outcome = JobOutcome::of(JobOutcome::Kind::Ended);
        report(run, outcome, code);
        status = exitStatusOf(outcome.kind);
    }
    // Reached after the preview or the job, whatever its outcome, once the session has opened.
    co_await session.close();
    co_return status;
}

QCoro::Task<int> runCommand(Run run)
{
    // volumes needs no chosen volume and exits Success even when nothing is found.
    if (run.args.command == u"volumes") {
        const std::vector<VolumeCandidate> candidates = co_await findVolumes();
        const QJsonArray found = VolumeReport::volumes(candidates, !run.options.homeGiven);
        if (run.args.json) {
            printJson(QJsonDocument(found));
        } else {
            for (const QJsonValue& volume : found)
                print(VolumeReport::text(volume.toObject()) + QLatin1Char('\n'));
            if (found.isEmpty())
                say(QStringLiteral("No Mac OS X 10.5 to 10.8 volume is mounted."));
        }
        co_return ExitStatus::Success;
    }
    int status = ExitStatus::Success;
    const std::optional<fs::path> root = co_await chooseVolume(run.options, status);
    if (!root)
        co_return status;
    QString problem;
    // The volume is claimed before runOnVolume reads anything on it. A volume another instance
    // holds exits Locked.
    const VolumeChoice::Claim claim = VolumeChoice::open(*root, !run.options.homeGiven, &problem);
    if (claim == VolumeChoice::Claim::HomeRefused) {
        say(problem);
        co_return ExitStatus::Failed;
    }
    if (claim == VolumeChoice::Claim::InUse) {
        say(VolumeChoice::inUseProblem());
        co_return ExitStatus::Locked;
    }
    co_return co_await runOnVolume(run);
}

QCoro::Task<> runToExit(Run run)
{
    const int status = co_await runCommand(run);
    // The status reaches run as the return value of QCoreApplication::exec.
    QCoreApplication::exit(status);
}

} // namespace

bool wanted(int argc, char** argv)
{
    return CliArguments::wanted(argc, argv);
}

// Usage problems, help and version are all answered before the application object exists, so none
// of them needs an event loop.
int run(int argc, char** argv)
{
    QString error;
    const std::optional<CliArguments> args = CliArguments::parse(argc, argv, &error);
    if (!args)
        return usage(error);
    if (args->help) {
        std::fputs(kHelp, stdout);
        return ExitStatus::Success;
    }
    if (args->version) {
        std::printf("%s\n", qUtf8Printable(versionText()));
        return ExitStatus::Success;
    }
    if (args->command.isEmpty())
        return usage(QStringLiteral("no command given"));
    if (const auto problem = checkWords(*args))
        return usage(*problem);

    // Never a window, so never a display: pictures are drawn offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // static because the application object keeps references to argc and argv for its whole life.
    // Only argv[0] is passed, so Qt sees none of the command line's options.
    static int appArgc = 1;
    static char* appArgv[] = {argv[0], nullptr};
    // Listing and reading need no pictures drawn, and start faster without the GUI library's
    // platform.
    const bool draws = args->command != u"volumes" && args->command != u"status";
    std::unique_ptr<QCoreApplication> application =
        draws ? std::make_unique<QGuiApplication>(appArgc, appArgv) : std::make_unique<QCoreApplication>(appArgc, appArgv);
    QCoreApplication::setApplicationName(QStringLiteral("Sceneva"));

    // parseOptions gets a C-style argv that points into args->shared, so those strings must not
    // change while it reads them.
    std::vector<char*> shared;
    for (const std::string& word : args->shared)
        shared.push_back(const_cast<char*>(word.c_str()));
    std::optional<Options> options = parseOptions(int(shared.size()), shared.data(), &error);
    if (!options)
        return usage(error);
    options->host.executable = ownExecutable();

    TerminalDialogs dialogs;
    TerminalDesktop desktop;
    const HostServices services(options->host, dialogs, desktop);
    const Run run{*args, *options, dialogs};
    // Queued, so the coroutine starts inside the event loop that exec runs. run is captured by
    // value, and its references point at locals that live until exec returns.
    QMetaObject::invokeMethod(application.get(), [run] { runToExit(run); }, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

} // namespace CommandLine
