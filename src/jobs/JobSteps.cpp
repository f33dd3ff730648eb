#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "store/ReplacedHistory.h"
#include "platform/ArtFileCheck.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/ItemExists.h"
#include "platform/RepeatingTimer.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

namespace {

// Drawn tiny, so a JPEG is decoded at an eighth of its size; a truncated or corrupt file still
// gives no picture.
OpenedPicture decodedTiny(const FileHandle& file)
{
    return openPicture(file, [](QSize full) {
        return std::optional<ScaledDraw>(ScaledDraw{QRect(QPoint(), full), QSize(8, 8)});
    });
}

} // namespace

namespace JobSteps {

void keepViewAfterFailedCommand(VolumeSession& session, JobView& view, const StepVariant& variant)
{
    if (variant.restartsTimer)
        session.Timer1()->start();
    view.hideStatus();
}

JobOutcome outcomeOf(StepOutcome step)
{
    switch (step) {
    case StepOutcome::Cancelled:
        return JobOutcome::of(JobOutcome::Kind::Cancelled);
    case StepOutcome::Failed:
        return JobOutcome::of(JobOutcome::Kind::Refused);
    case StepOutcome::CommandFailed:
        return JobOutcome::of(JobOutcome::Kind::Failed);
    case StepOutcome::NotKept:
        return JobOutcome::of(JobOutcome::Kind::NotPrepared, kNotKept);
    case StepOutcome::Done:
    case StepOutcome::Skipped:
        break;
    }
    return JobOutcome::done();
}

bool isUsableBackup(const FileHandle& backup, BackupKind kind)
{
    if (backup.isEmpty() || backup.fileSize() <= 0)
        return false;
    if (kind == BackupKind::ArtFile)
        return isWholeArtFile(backup);
    return bool(decodedTiny(backup).picture);
}

bool isStagedPicture(const FileHandle& staged, std::optional<PictureFormat> format, std::optional<QSize> size)
{
    const qint64 fileSize = staged.isEmpty() ? -1 : staged.fileSize();
    if (fileSize <= 0)
        return false;
    // The first bytes tell the format: the decode below reads the file itself.
    if (format) {
        const std::optional<QByteArray> head = staged.readHead(8);
        if (fileSize > kMaxVolumeFileBytes || !head || sniffPictureFormat(*head) != format)
            return false;
    }
    const OpenedPicture opened = decodedTiny(staged);
    return opened.picture && (!size || opened.fullSize == *size);
}

FileHandle replacedFile(const StepPlan& plan)
{
    if (plan.destination.isEmpty() || plan.source.isEmpty())
        return {};
    if (plan.destination.isFolder())
        return plan.destination.child(plan.source.name());
    return plan.destination;
}

QCoro::Task<StepOutcome> keptStep(VolumeSession& session, StepVariant variant, StepPlan plan, bool retry)
{
    AuthorizationShell& shell = *session.AuthorizationShell1();
    // A retry without a source has nothing to replace; it skips on its own.
    if (retry && (!plan.isComplete() || !resolvesAndExists(plan.source))) {
        const StepOutcome skipped = co_await retryPrivilegedStep(shell, std::move(variant), std::move(plan));
        co_return skipped;
    }
    SystemInfo& system = platform().system;
    const ArtworkLocations at = session.locations();
    ReplacedHistory history(at);
    const FileHandle replaced = replacedFile(plan);
    if (!history.keepBeforeReplace(replaced, system.currentTime())) {
        if (resolvesAndExists(plan.staged))
            plan.staged.remove();
        const QString text = QStringLiteral(
            "The file that this change would replace could not be kept in the working folder first, so "
            "nothing was changed.\n\n%1\n\nThe system file is as it was. Please make room in your home "
            "folder, or make its Library writable, and try again.")
                                 .arg(replaced.isEmpty() ? QString() : replaced.displayPath());
        co_await platform().dialogs.messageBox(text);
        co_return StepOutcome::NotKept;
    }
    // Known before the move takes the source away.
    const bool install = variant.command == QByteArrayLiteral("/bin/mv");
    const QByteArray installed = install ? ReplacedHistory::digestOf(plan.source) : QByteArray();
    const FileHandle source = plan.source;
    const QString systemName = replaced.isEmpty() ? QString() : replaced.name();
    StepOutcome outcome = StepOutcome::Skipped;
    if (retry)
        outcome = co_await retryPrivilegedStep(shell, std::move(variant), std::move(plan));
    else
        outcome = co_await runPrivilegedStep(shell, std::move(variant), std::move(plan));
    // Recorded from what was put in place, so a later fresh backup can tell the program's own
    // pictures from the system's; a record that cannot be written loses no bytes.
    if (outcome == StepOutcome::Done && install && !installed.isEmpty()) {
        const FileHandle now = replaced;
        if (ReplacedHistory::digestOf(now) == installed)
            history.recordInstall(now, systemName, system.currentTime());
    }
    co_return outcome;
}

} // namespace JobSteps
