#include "SetTh.h"

#include "JobSteps.h"
#include "LogoInstall.h"

#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "artwork/ArtFileBridge.h"
#include "artwork/CurrentArtworkPreview.h"
#include "artwork/ScreenFitting.h"
#include "platform/ArtFileCheck.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/OffThread.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/WorkStages.h"
#include "artwork/BuiltinPictures.h"
#include "artwork/PictureIntake.h"
#include "privileged/StepMessages.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

#include <QCoro/QCoroFuture>
#include <algorithm>
#include <cerrno>

using namespace std::chrono_literals;

namespace {

const QString kNotShown = QStringLiteral(
    "The picture shown as the new login image is not the file that would be installed.\n\n"
    "Please drop the picture again.");

// Why the branch stopped before its step, if it did; the closing steps run either way.
enum class Prepared { Ready, Stopped };

// Pfad is what a drop last tried, also a drop that was refused while the earlier picture
// stayed in the preview; the file may also have changed since its drop. Only a file that gives
// exactly the preview the user sees is installed. A file that has gone is a missing object,
// as the fitting would find.
QCoro::Task<Prepared> confirmShownPicture(const VolumeSession& session, const JobView& view, const FileHandle& picture)
{
    if (!resolvesAndExists(picture))
        throw MissingObject("the chosen login image has gone");
    const Picture shown = view.newImage();
    bool same = false;
    if (shown && shown != BuiltinPictures::NoIMG()) {
        const WorkStages::Scope stage(WorkStages::Check);
        // The file the preview was read from, not changed since: reading it again could only give
        // the same preview, and a big photo's read costs as much as a sixth of the install.
        same = shown == session.newImageRead.picture && PictureIntake::unchangedSince(session.newImageRead, picture);
        if (!same) {
            QFuture<Picture> reading = offThread<Picture>([picture] { return PictureIntake::imagePreview(picture); });
            const Picture again = co_await reading;
            same = again && *shown == *again;
        }
    }
    if (same)
        co_return Prepared::Ready;
    co_await platform().dialogs.messageBox(kNotShown);
    co_return Prepared::Stopped;
}

// Only a staged file that was really written, and reads as what it is meant to be, may be moved:
// a move of nothing would ask for a password and then change nothing, a leftover would install
// an earlier picture, and a broken picture would break the login window.
QCoro::Task<Prepared> confirmStaged(StepPlan& plan, bool prepared, QString cause = {})
{
    if (prepared)
        co_return Prepared::Ready;
    // Not even a fallback may move it.
    plan.source = {};
    co_await platform().dialogs.messageBox(StepMessages::notPrepared(StepMessages::Artwork::LoginImage, cause));
    co_return Prepared::Stopped;
}

// The repacked art file holds both new entries exactly as the fitting wrote them, and those are
// whole JPEGs of the screen's size.
bool isRepackedArtFile(const ArtworkLocations& at)
{
    const QSize screen = platform().system.mainScreenSize();
    std::vector<std::pair<QString, QByteArray>> entries;
    for (const QString& name : at.row().artEntries) {
        const FileHandle entry = at.unpackedEntries().child(name);
        std::optional<QByteArray> bytes = entry.readAll(kMaxVolumeFileBytes);
        if (!bytes)
            return false;
        // The fitting writes one picture under both names: the same bytes decode the same, and
        // the decode of a screenful is the costly part of this check.
        const bool decodedAlready = std::any_of(entries.begin(), entries.end(),
                                                [&bytes](const auto& earlier) { return earlier.second == *bytes; });
        if (!decodedAlready && !JobSteps::isStagedPicture(entry, PictureFormat::Jpeg, screen))
            return false;
        entries.emplace_back(name, std::move(*bytes));
    }
    return artFileHolds(at.repackedArtFile(), entries);
}

// The fitting tells only that its picture was not written, not why: the folder is named.
QString notWrittenInto(const FileHandle& folder)
{
    const QString where = folder.isEmpty() ? QStringLiteral("the working folder") : folder.displayPath();
    return StepMessages::workingFolderFailure(QStringLiteral("The fitted picture could not be written into"), where, 0);
}

void fitOrThrow(ScreenFitting::Result result)
{
    if (result == ScreenFitting::Result::PictureGone)
        throw MissingObject("the chosen login image has gone");
}

// Without the art-file tool nothing can be repacked, whatever picture was chosen: this is said
// before anything about the picture. False when the tool is missing and the user was told.
QCoro::Task<bool> artFileToolIsThere(const ArtworkLocations& at, qint32 code)
{
    if (resolvesAndExists(at.artFileTool()))
        co_return true;
    const QString issue = code == SystemCode::MountainLion ? QStringLiteral("Issue # 1080") : QStringLiteral("Issue # 10748");
    co_await platform().dialogs.messageBox(issue);
    co_return false;
}

QCoro::Task<StepOutcome> artFileBranch(VolumeSession& session, StepPlan& plan)
{
    Scheduler& scheduler = platform().scheduler;
    const qint32 code = session.SysVer;
    const ArtworkLocations at(platform().system, code);
    ScreenFitting::Result fitted = ScreenFitting::Result::NoTargetFolder;
    if (code == SystemCode::MountainLion)
        fitted = co_await session.Kuchikkon10_8();
    else
        fitted = co_await session.Kuchikkon10_7_4();
    fitOrThrow(fitted);
    if (fitted == ScreenFitting::Result::NotWritten) {
        co_await confirmStaged(plan, false, notWrittenInto(at.unpackedEntries()));
        co_return StepOutcome::Skipped;
    }
    co_await scheduler.pause(200ms);
    // A repacked file left by an earlier run must never be moved in place of this one.
    const FileHandle repacked = at.repackedArtFile();
    if (resolvesAndExists(repacked) && !repacked.remove()) {
        const int error = errno;
        const QString cause = StepMessages::workingFolderFailure(QStringLiteral("An earlier repacked art file could not be removed:"),
                                                                 repacked.displayPath(), error);
        co_await confirmStaged(plan, false, cause);
        co_return StepOutcome::Skipped;
    }
    const QString packFailure = co_await ArtFileBridge(at).repack();
    co_await scheduler.pause(1000ms);
    plan.source = repacked;
    plan.staged = repacked;
    plan.destination = at.imageFile();
    const bool repackedWhole = packFailure.isEmpty() && isRepackedArtFile(at);
    const QString cause = packFailure.isEmpty() ? QStringLiteral("The repacked art file does not hold the new picture whole.") : packFailure;
    if (co_await confirmStaged(plan, repackedWhole, cause) == Prepared::Stopped)
        co_return StepOutcome::Skipped;
    co_return co_await JobSteps::keptStep(session, StepVariants::ArtFileImage, plan, false);
}

QCoro::Task<StepOutcome> textureBranch(VolumeSession& session, StepPlan& plan)
{
    Scheduler& scheduler = platform().scheduler;
    const ArtworkLocations at = session.locations();
    const ScreenFitting::Result fitted = co_await session.Kuchikkon();
    fitOrThrow(fitted);
    if (fitted == ScreenFitting::Result::NotWritten) {
        co_await confirmStaged(plan, false, notWrittenInto(at.desktopTemp()));
        co_return StepOutcome::Skipped;
    }
    co_await scheduler.pause(200ms);
    plan.source = at.imageStaging();
    plan.staged = plan.source;
    plan.destination = at.imageFolder();
    co_await scheduler.pause(200ms);
    const QSize screen = platform().system.mainScreenSize();
    const bool textureWhole = JobSteps::isStagedPicture(plan.source, PictureFormat::Png, screen);
    if (co_await confirmStaged(plan, textureWhole) == Prepared::Stopped)
        co_return StepOutcome::Skipped;
    co_return co_await JobSteps::keptStep(session, StepVariants::PlainImage, plan, false);
}

// 10.5 and 10.6 take the dropped file's own bytes, whatever its format, under the system name.
QCoro::Task<StepOutcome> jpegBranch(VolumeSession& session, StepPlan& plan, const FileHandle& picture)
{
    Scheduler& scheduler = platform().scheduler;
    const ArtworkLocations at = session.locations();
    const FileHandle temp = at.desktopTemp();
    // A full home or an unreadable picture: said with its cause, before any password.
    if (!picture.copyInto(temp)) {
        const int error = errno;
        const QString cause = StepMessages::workingFolderFailure(QStringLiteral("The picture could not be copied into"),
                                                                 temp.displayPath(), error);
        co_await confirmStaged(plan, false, cause);
        co_return StepOutcome::Skipped;
    }
    co_await scheduler.pause(200ms);
    // The copy is named by the dropped file's exact bytes, which a decoded name may not give back.
    FileHandle copy = temp.child(picture.nativePath().filename());
    plan.staged = copy;
    if (!copy.rename(WorkingNames::OldImage)) {
        const int error = errno;
        const QString cause = StepMessages::workingFolderFailure(QStringLiteral("The copy of the picture could not be renamed:"),
                                                                 copy.displayPath(), error);
        co_await confirmStaged(plan, false, cause);
        co_return StepOutcome::Skipped;
    }
    plan.source = copy;
    plan.staged = copy;
    plan.destination = at.imageFolder();
    co_await scheduler.pause(200ms);
    const bool copyWhole = JobSteps::isStagedPicture(plan.source, std::nullopt, std::nullopt);
    if (co_await confirmStaged(plan, copyWhole) == Prepared::Stopped)
        co_return StepOutcome::Skipped;
    co_return co_await JobSteps::keptStep(session, StepVariants::PlainImage, plan, false);
}

// A failed install left the system's art file as it was, so the staging folder must hold its
// entries again, not the fitted ones: the "Current" preview and the next install read them. The
// preview itself already shows that art file and is left as it is.
QCoro::Task<> unpackAgainAfterFailure(VolumeSession& session)
{
    const ArtworkLocations at = session.locations();
    if (!at.usesArtFile())
        co_return;
    const FileHandle staging = at.desktopTemp();
    co_await session.SubfolderDeleteLoop(staging);
    try {
        co_await CurrentArtworkPreview::currentImage(at);
    } catch (const MissingObject&) {
        // Without its entries the next install's fitting finds nothing to write into, and says
        // that it could not prepare the picture; nothing wrong is ever installed.
    }
}

// False when the preview ended the program.
QCoro::Task<bool> imageClosing(VolumeSession& session, JobView& view)
{
    // Named before the await: GCC 12 mishandles a temporary whose member is called inside one.
    const FileHandle staging = session.locations().desktopTemp();
    co_await session.SubfolderDeleteLoop(staging);
    session.Timer1()->start();
    co_await platform().scheduler.pause(200ms);
    view.disableSet();
    if (!co_await session.drawCurrentImage(view))
        co_return false;
    view.showNewImage(BuiltinPictures::NoIMG());
    view.hideStatus();
    co_return true;
}

// A branch that stopped before its step told the person why; its outcome says so.
JobOutcome branchOutcome(StepOutcome step, bool stepped)
{
    return stepped ? JobSteps::outcomeOf(step) : JobOutcome::of(JobOutcome::Kind::NotPrepared);
}

QCoro::Task<> imageBody(VolumeSession& session, JobView& view, StepPlan& plan, JobOutcome& result)
{
    view.showStatus();
    co_await platform().scheduler.pause(200ms);
    const FileHandle picture = session.Pfad;
    const qint32 code = session.SysVer;
    const ArtworkLocations at(platform().system, code);
    StepOutcome outcome = StepOutcome::Skipped;
    bool ready = true;
    if (at.usesArtFile())
        ready = co_await artFileToolIsThere(at, code);
    if (ready)
        ready = co_await confirmShownPicture(session, view, picture) == Prepared::Ready;
    if (ready) {
        if (at.usesArtFile())
            outcome = co_await artFileBranch(session, plan);
        else if (code == SystemCode::Lion)
            outcome = co_await textureBranch(session, plan);
        else
            outcome = co_await jpegBranch(session, plan, picture);
    }
    // Skipped here means a branch stopped before its step and said why.
    result = branchOutcome(outcome, ready && outcome != StepOutcome::Skipped);
    if (outcome == StepOutcome::CommandFailed) {
        co_await unpackAgainAfterFailure(session);
        JobSteps::keepViewAfterFailedCommand(session, view, StepVariants::PlainImage);
        co_return;
    }
    const bool shown = co_await imageClosing(session, view);
    if (!shown)
        result = JobOutcome::of(JobOutcome::Kind::Ended);
}

QCoro::Task<> imageFallback(VolumeSession& session, JobView& view, StepPlan& plan, JobOutcome& result)
{
    // Awaited apart from the test: GCC 12 mishandles a co_await inside a condition.
    const StepOutcome outcome = co_await JobSteps::keptStep(session, StepVariants::PlainImage, plan, true);
    result = outcome == StepOutcome::Skipped ? JobOutcome::of(JobOutcome::Kind::NotPrepared, JobSteps::kGone)
                                             : JobSteps::outcomeOf(outcome);
    if (outcome == StepOutcome::CommandFailed) {
        co_await unpackAgainAfterFailure(session);
        JobSteps::keepViewAfterFailedCommand(session, view, StepVariants::PlainImage);
        co_return;
    }
    const bool shown = co_await imageClosing(session, view);
    if (!shown)
        result = JobOutcome::of(JobOutcome::Kind::Ended);
}

} // namespace

QCoro::Task<JobOutcome> SetTh(VolumeSession& session, JobView& view)
{
    JobOutcome result;
    // The body takes its path from the page once; the fallback reads the page again, as the
    // body's own test would.
    const bool imageTab = view.page() == 0;
    co_await runWithMissingObjectFallback(
        [&session, &view, &result, imageTab](StepPlan& plan) {
            return imageTab ? imageBody(session, view, plan, result)
                            : LogoInstall::run(session, view, plan, StepVariants::Logo, result);
        },
        [&session, &view, &result](StepPlan& plan) {
            return view.page() == 0 ? imageFallback(session, view, plan, result)
                                    : LogoInstall::fallback(session, view, plan, result);
        });
    co_return result;
}
