#include "JobSteps.h"

#include "app/SystemCode.h"
#include "platform/ArtFileCheck.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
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
    if (staged.isEmpty() || staged.fileSize() <= 0)
        return false;
    if (format) {
        const std::optional<QByteArray> head = staged.readAll(kMaxVolumeFileBytes);
        if (!head || sniffPictureFormat(head->left(8)) != format)
            return false;
    }
    const OpenedPicture opened = decodedTiny(staged);
    return opened.picture && (!size || opened.fullSize == *size);
}

} // namespace JobSteps
