/*
 * Asks for confirmation, then has FreshBackup take a backup of the artwork shown now, stamped with
 * the current time, and reports the result in a message box. A MissingObject thrown during the
 * take counts as no backup and makes the job Failed. After any answer but a decline, the image and
 * logo previews are redrawn. If the image preview returns false, the job ends as Ended.
 */
#include "FreshBackupTh.h"

#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "platform/Dialogs.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "store/FreshBackup.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

QString freshBackupQuestion()
{
    return QStringLiteral(
        "Back up the login image and logo that this system shows now, as its original artwork?\n\n"
        "“Reset to default” puts back the artwork backed up the first time Sceneva opened this volume. "
        "After a system update that backup belongs to the older system: the artwork shown now is the new "
        "system's own, and restoring the old backup would put the older artwork over it.\n\n"
        "Do this only while the artwork shown is the system's own, not a picture you installed. The earlier "
        "backups are kept in a folder named with today's date; nothing is deleted.");
}

QCoro::Task<JobOutcome> FreshBackupTh(VolumeSession& session, JobView& view)
{
    SystemInfo& system = platform().system;
    Dialogs& dialogs = platform().dialogs;
    const bool confirmed = co_await dialogs.confirm(freshBackupQuestion(), QStringLiteral("Take Fresh Backup"));
    if (!confirmed) {
        view.hideStatus();
        co_return JobOutcome::of(JobOutcome::Kind::Declined);
    }
    view.showStatus();
    const ArtworkLocations at = session.locations();
    std::optional<FileHandle> aside;
    try {
        aside = co_await FreshBackup(at).take(system.currentTime());
    } catch (const MissingObject&) {
        // A vanished file lands in the failure message below instead of leaving the job through
        // the exception.
        aside.reset();
    }
    // Only a failed take sets this; otherwise it keeps its default value unless the preview ends
    // the job.
    JobOutcome result;
    if (!aside) {
        result = JobOutcome::of(JobOutcome::Kind::Failed,
                                QStringLiteral("the current artwork could not be copied into the working folder"));
        co_await dialogs.messageBox(QStringLiteral(
            "No fresh backup could be taken: the current artwork could not be copied into the working "
            "folder.\n\nThe earlier backups are as they were."));
    } else if (!aside->isEmpty()) {
        // A non-empty handle names where the earlier backups went; an empty one shows no message.
        co_await dialogs.messageBox(
            QStringLiteral("The artwork shown now is backed up as this system's original.\n\n"
                           "The earlier backups are kept in:\n%1")
                .arg(aside->displayPath()));
    }
    // The new working folder's staging is empty: the preview unpacks the art file into it anew,
    // as the installs need.
    if (!co_await session.drawCurrentImage(view))
        co_return JobOutcome::of(JobOutcome::Kind::Ended);
    // Reached only once the image preview was drawn.
    session.drawCurrentLogo(view);
    view.hideStatus();
    co_return result;
}
