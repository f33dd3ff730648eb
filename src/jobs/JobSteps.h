#pragma once

#include "app/SystemCode.h"
#include "platform/Picture.h"
#include "privileged/PrivilegedStep.h"
#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QtGlobal>
#include <optional>

class JobView;
class VolumeSession;

// The steps every job shares around its privileged step, and the branch tests that the jobs and
// their fallbacks both use.
namespace JobSteps {

using SystemCode::usesLinenLogo;
using SystemCode::usesTiffLogo;

// After a started command failed: the system file is unchanged, so the view stays as before
// the job, the new picture still shown and SetButton as it was, ready for another try; only
// the status is closed and, for the variants that do so, Timer1 switched back on.
void keepViewAfterFailedCommand(VolumeSession& session, JobView& view, const StepVariant& variant);

// Why a fallback ran no step: a file the job needed went while it ran.
inline const QString kGone = QStringLiteral("a file the job needed has gone");

// Why keptStep() ran nothing.
inline const QString kNotKept = QStringLiteral("the file it would replace could not be kept in the working folder");

// What a step's outcome makes of the job: Done and Skipped go on to the closing steps.
JobOutcome outcomeOf(StepOutcome step);

enum class BackupKind { Picture, ArtFile };

// A backup a restore may copy: a regular file (not a link) that reads as what it backs up, a
// picture or a whole art file. An empty handle, a folder, a link or a damaged file would put
// nothing sound in the system's place.
bool isUsableBackup(const FileHandle& backup, BackupKind kind);

// A staged picture a step may move: a regular file that decodes whole, in the given format and at
// the given size where they are given. Anything else would put a broken picture in the system's
// place, where the login window, and the next start, would fail on it.
bool isStagedPicture(const FileHandle& staged, std::optional<PictureFormat> format, std::optional<QSize> size);

// The system file a step replaces: the destination, or the file of the source's name inside a
// destination folder.
FileHandle replacedFile(const StepPlan& plan);

// The privileged step (the fallback's retry when retry is set), run only once the working
// folder keeps the current bytes of the file it replaces; an install that went through is
// recorded as the program's own. Skipped when those bytes could not be kept: the person was
// told, and nothing ran.
QCoro::Task<StepOutcome> keptStep(VolumeSession& session, StepVariant variant, StepPlan plan, bool retry);

} // namespace JobSteps
