/*
 * Sets up and ends the program's work on one volume. open() classifies the system into SysVer,
 * clears leftovers from earlier runs, finds or adopts an earlier backup, takes the first-run
 * backup when the working folder is absent, and draws the current login image and logo into the
 * JobView. locations(), close(), drawCurrentImage and drawCurrentLogo all read the SysVer that
 * open() stores. The versioned methods are thin wrappers that pass a fixed SystemCode, or SysVer
 * itself, to firstRun, drawCurrentImage or drawCurrentLogo. The constructor starts a one-second
 * timer that polls the authorization shell until it reports Completed.
 */
#include "VolumeSession.h"

#include "JobView.h"

#include "app/ArtworkLocations.h"
#include "app/StartupFailure.h"
#include "app/SystemCode.h"
#include "app/VersionGate.h"
#include "artwork/BuiltinPictures.h"
#include "artwork/CurrentArtworkPreview.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/OffThread.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/WorkStages.h"
#include "privileged/AuthorizationShell.h"
#include "store/FirstRunBackup.h"
#include "store/FreshBackup.h"
#include "store/ReplacedHistory.h"
#include "store/SubfolderDeleteLoop.h"

#include <QCoro/QCoroFuture>

using namespace std::chrono_literals;

VolumeSession::VolumeSession(QObject* parent)
    : QObject(parent)
{
    m_AuthorizationShell1 = new AuthorizationShell(platform().authorization, this);
    m_AuthorizationShell1->setObjectName(QStringLiteral("AuthorizationShell1"));
    connect(m_AuthorizationShell1, &AuthorizationShell::Completed, this, &VolumeSession::AuthorizationShell1_Completed);
    // Polls every 1000 ms from construction on; only the Completed signal stops it.
    m_Timer1 = platform().scheduler.repeatingTimer(std::chrono::milliseconds(1000), [this] { Timer1_Action(); });
    m_Timer1->start();
}

void VolumeSession::Timer1_Action()
{
    m_AuthorizationShell1->Poll();
}

void VolumeSession::AuthorizationShell1_Completed()
{
    m_Timer1->stop();
}

VolumeSession::~VolumeSession() = default;

ArtworkLocations VolumeSession::locations() const
{
    // Built anew on each call from the current SysVer, so it follows the version open()
    // classified.
    return ArtworkLocations(platform().system, SysVer);
}

QCoro::Task<bool> VolumeSession::open(JobView& view)
{
    SystemInfo& system = platform().system;
    const auto code = VersionGate::classify(system);
    // An empty code means the system is not one the program works on: the refusal is shown and
    // open() yields false, so the caller goes no further.
    if (!code) {
        co_await showStartupFailure(VersionGate::refusalProblem());
        co_return false;
    }
    SysVer = *code;
    const ArtworkLocations at(system, SysVer);
    FirstRunBackup backups(at);
    co_await backups.removeLeftovers();
    ReplacedHistory(at).removeLeftovers();
    // The working folder is the only record that the backup was taken. (No switch: GCC 12 fails
    // with an internal error on awaits inside one.)
    const bool firstStart = !at.workingFolder().exists();
    if (!firstStart)
        backups.adoptRecordless();
    // May set m_adoption, which firstRun passes to takeBackup and which the older-system branch
    // below checks.
    bool goOn = co_await lookForBackups(at, firstStart);
    if (!goOn)
        co_return false;
    // Only these two versions ensure an art-file backup, and both draw the logo with Lion's
    // locations.
    if (SysVer == SystemCode::MountainLion || SysVer == SystemCode::Lion74) {
        const bool mountainLion = SysVer == SystemCode::MountainLion;
        if (firstStart)
            goOn = mountainLion ? co_await FirstRun10_8() : co_await FirstRun10_7_4();
        if (!goOn)
            co_return false;
        co_await backups.ensureArtFileBackup();
        // False here means the art-file entry was missing and the failure has already been shown.
        goOn = mountainLion ? co_await DrawCurrentImage10_8(view) : co_await DrawCurrentImage10_7_4(view);
        if (!goOn)
            co_return false;
        DrawCurrentLogo10_7(view);
    } else if (SysVer == SystemCode::Lion) {
        if (firstStart)
            goOn = co_await FirstRun10_7();
        if (!goOn)
            co_return false;
        co_await DrawCurrentImage10_7(view);
        DrawCurrentLogo10_7(view);
    } else {
        // All remaining versions: an earlier backup is taken over only when the first-run backup
        // succeeded, nothing was adopted and one is waiting.
        if (firstStart) {
            goOn = co_await FirstRun10_56();
            // An adopted backup is in place already, and is not overwritten.
            if (goOn && !m_adoption && backups.earlierBackupWaiting())
                goOn = co_await FirstRun_for_version();
        }
        if (!goOn)
            co_return false;
        co_await DrawCurrentImage10_56(view);
        DrawCurrentLogo(view);
    }
    co_await platform().scheduler.pause(100ms);
    co_return true;
}

QCoro::Task<> VolumeSession::close()
{
    // Only these versions stage files in the desktop temp folder, so only they empty it on close;
    // any exception from that is swallowed.
    if (SysVer == SystemCode::Lion74 || SysVer == SystemCode::MountainLion) {
        try {
            // Named before the await: GCC 12 mishandles a temporary whose member is called
            // inside one.
            const FileHandle staging = locations().desktopTemp();
            co_await SubfolderDeleteLoop(staging);
        } catch (...) {
            // Nothing to empty when the home folder has gone; the program still quits.
        }
        co_await platform().scheduler.pause(200ms);
    }
}

QCoro::Task<> VolumeSession::SubfolderDeleteLoop(FileHandle folder)
{
    co_await subfolderDeleteLoop(std::move(folder));
}

QCoro::Task<bool> VolumeSession::firstRun(qint32 code)
{
    const ArtworkLocations at(platform().system, code);
    FirstRunBackup backup(at);
    // Passes the adopted backup when the person accepted one, otherwise null.
    const bool taken = co_await backup.takeBackup(m_adoption ? &*m_adoption : nullptr);
    // The checked copies have served; the backup found stays where it was.
    const FileHandle found = at.libraryItem(WorkingNames::FoundFolder);
    // The found folder goes only when the backup was taken from an adoption and the folder still
    // exists.
    if (taken && m_adoption && resolvesAndExists(found))
        co_await removeWithContent(found);
    co_return taken;
}

QCoro::Task<bool> VolumeSession::lookForBackups(const ArtworkLocations& at, bool firstStart)
{
    // A named backup takes precedence over the search, on first and later starts alike; without
    // one, a later start searches for nothing.
    if (adoptFrom)
        co_return co_await adoptNamed(at, firstStart);
    if (!firstStart)
        co_return true;
    const BackupSearch search(at, platform().system);
    // Reads and checks files that may be large, or on a slow disk, away from the event loop.
    QFuture<std::optional<BackupSearch::Found>> finding =
        offThread<std::optional<BackupSearch::Found>>([search] { return search.find(); });
    std::optional<BackupSearch::Found> found = co_await finding;
    bool use = false;
    if (found) {
        const QString text = BackupSearch::offerText(*found);
        const std::filesystem::path folder = found->folder.nativePath();
        use = co_await platform().dialogs.offerFoundBackup(text, folder);
    }
    // The result is true either way; when no backup is used, the scratch folder the search left is
    // removed.
    if (use)
        m_adoption = std::move(found);
    else if (resolvesAndExists(search.scratch()))
        co_await removeWithContent(search.scratch());
    co_return true;
}

QCoro::Task<bool> VolumeSession::adoptNamed(const ArtworkLocations& at, bool firstStart)
{
    const BackupSearch search(at, platform().system);
    // adoptFrom is set here, since lookForBackups calls this only then.
    const std::filesystem::path named = *adoptFrom;
    QFuture<std::pair<std::optional<BackupSearch::Found>, QString>> examining =
        offThread<std::pair<std::optional<BackupSearch::Found>, QString>>([search, named] {
            QString why;
            std::optional<BackupSearch::Found> fits = search.examine(named, &why);
            return std::make_pair(std::move(fits), why);
        });
    std::pair<std::optional<BackupSearch::Found>, QString> examined = co_await examining;
    QString problem;
    // Three outcomes: an unfit backup gives a problem; on first start the backup is kept in
    // m_adoption for firstRun; on a later start a fresh backup takes it at once, stamped with the
    // current time.
    if (!examined.first) {
        problem = QStringLiteral("The backup in “%1” cannot be adopted: %2.\n\nNothing was changed.")
                      .arg(QString::fromLocal8Bit(named.c_str()), examined.second);
    } else if (firstStart) {
        m_adoption = std::move(examined.first);
        co_return true;
    } else {
        // The backups there are stay, set aside under a dated name, as a fresh backup keeps them.
        std::optional<FileHandle> aside;
        FreshBackup fresh(at);
        try {
            QCoro::Task<std::optional<FileHandle>> taking = fresh.take(platform().system.currentTime(), &*examined.first);
            aside = co_await std::move(taking);
        } catch (const MissingObject&) {
            // No Library to set the backups aside in: nothing was adopted, as said below.
        }
        // Empty both when take() failed and when MissingObject was caught.
        if (!aside)
            problem = FirstRunBackup::adoptionFailureProblem(*examined.first, fresh.adoptionError());
    }
    // Reached on every path but a successful first-start adoption, which returned above and leaves
    // the scratch folder in place.
    if (resolvesAndExists(search.scratch()))
        co_await removeWithContent(search.scratch());
    // An empty problem means the adoption went through.
    if (problem.isEmpty())
        co_return true;
    co_await showStartupFailure(problem);
    co_return false;
}

QCoro::Task<bool> VolumeSession::FirstRun10_56()
{
    // Unlike its siblings, passes SysVer itself, since it serves every version before Lion.
    co_return co_await firstRun(SysVer);
}

QCoro::Task<bool> VolumeSession::FirstRun10_7()
{
    co_return co_await firstRun(SystemCode::Lion);
}

QCoro::Task<bool> VolumeSession::FirstRun10_7_4()
{
    co_return co_await firstRun(SystemCode::Lion74);
}

QCoro::Task<bool> VolumeSession::FirstRun10_8()
{
    co_return co_await firstRun(SystemCode::MountainLion);
}

QCoro::Task<bool> VolumeSession::FirstRun_for_version()
{
    // The backup keeps a reference to the locations, which must outlive it.
    const ArtworkLocations at = locations();
    FirstRunBackup backup(at);
    co_return co_await backup.takeOverEarlierBackup();
}

QCoro::Task<bool> VolumeSession::drawCurrentImage(JobView& view)
{
    // The scope lives across the awaits below, so whichever version's drawing runs does so under
    // the Preview stage.
    const WorkStages::Scope stage(WorkStages::Preview);
    if (SysVer == SystemCode::MountainLion)
        co_return co_await DrawCurrentImage10_8(view);
    if (SysVer == SystemCode::Lion74)
        co_return co_await DrawCurrentImage10_7_4(view);
    if (SysVer == SystemCode::Lion)
        co_return co_await DrawCurrentImage10_7(view);
    co_return co_await DrawCurrentImage10_56(view);
}

void VolumeSession::drawCurrentLogo(JobView& view)
{
    // Linen-logo versions read the logo with Lion's locations; all others with SysVer.
    if (SystemCode::usesLinenLogo(SysVer))
        DrawCurrentLogo10_7(view);
    else
        DrawCurrentLogo(view);
}

QCoro::Task<bool> VolumeSession::drawCurrentImage(JobView& view, qint32 code)
{
    const ArtworkLocations at(platform().system, code);
    // Without an art file, exceptions from currentImage are not caught here and reach the caller.
    if (!at.usesArtFile()) {
        view.showCurrentImage(co_await CurrentArtworkPreview::currentImage(at));
        co_return true;
    }
    // On art-file systems a missing entry means the tool failed, which the program cannot
    // recover from: it says so and quits, also when a job asked for the preview.
    QString problem;
    try {
        view.showCurrentImage(co_await CurrentArtworkPreview::currentImage(at));
    } catch (const MissingObject& failure) {
        problem = CurrentArtworkPreview::failureProblem(code, failure);
    }
    // The failure is shown before false is returned, so callers need only stop.
    if (!problem.isEmpty()) {
        co_await showStartupFailure(problem);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> VolumeSession::DrawCurrentImage10_56(JobView& view)
{
    co_return co_await drawCurrentImage(view, SysVer);
}

QCoro::Task<bool> VolumeSession::DrawCurrentImage10_7(JobView& view)
{
    co_return co_await drawCurrentImage(view, SystemCode::Lion);
}

QCoro::Task<bool> VolumeSession::DrawCurrentImage10_7_4(JobView& view)
{
    co_return co_await drawCurrentImage(view, SystemCode::Lion74);
}

QCoro::Task<bool> VolumeSession::DrawCurrentImage10_8(JobView& view)
{
    co_return co_await drawCurrentImage(view, SystemCode::MountainLion);
}

void VolumeSession::drawCurrentLogo(JobView& view, qint32 code)
{
    const ArtworkLocations at(platform().system, code);
    view.showCurrentLogo(CurrentArtworkPreview::currentLogo(at, BuiltinPictures::NoLG2()));
}

void VolumeSession::DrawCurrentLogo(JobView& view)
{
    drawCurrentLogo(view, SysVer);
}

void VolumeSession::DrawCurrentLogo10_7(JobView& view)
{
    drawCurrentLogo(view, SystemCode::Lion);
}

// Fits Pfad using Lion's locations; the two variants below differ only in the SystemCode they
// pass.
QCoro::Task<ScreenFitting::Result> VolumeSession::Kuchikkon()
{
    co_return co_await ScreenFitting::fit(ArtworkLocations(platform().system, SystemCode::Lion), Pfad);
}

QCoro::Task<ScreenFitting::Result> VolumeSession::Kuchikkon10_7_4()
{
    co_return co_await ScreenFitting::fit(ArtworkLocations(platform().system, SystemCode::Lion74), Pfad);
}

QCoro::Task<ScreenFitting::Result> VolumeSession::Kuchikkon10_8()
{
    co_return co_await ScreenFitting::fit(ArtworkLocations(platform().system, SystemCode::MountainLion), Pfad);
}
