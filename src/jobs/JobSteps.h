#pragma once

#include "platform/Picture.h"
#include "privileged/PrivilegedStep.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QtGlobal>
#include <optional>

class MainWin;

// The window steps every job shares around its privileged step, and the branch tests that the
// jobs and their fallbacks both use.
namespace JobSteps {

// The linen branch of the logo jobs: 10.7 (any point release before 10.8), 10.7.4 and 10.8.
bool usesLinenLogo(qint32 code);
// The applelogo.tif branch: 10.5 and 10.6.
bool usesTiffLogo(qint32 code);

// StatusText shown, the window redrawn, the pending events processed once.
void openStatus(MainWin& window);
// StatusText hidden, the window redrawn, PWheel hidden.
void closeStatus(MainWin& window);
// After a started command failed: the system file is unchanged, so the window stays as before
// the job, the new picture still shown and SetButton as it was, ready for another try; only
// the status is closed and, for the variants that do so, Timer1 switched back on.
void keepWindowAfterFailedCommand(MainWin& window, const StepVariant& variant);

// The current-image preview for the code; false when its failure has ended the program, and the
// job must stop where it stands.
QCoro::Task<bool> drawCurrentImage(MainWin& window, qint32 code);
void drawCurrentLogo(MainWin& window, qint32 code);

enum class BackupKind { Picture, ArtFile };

// A backup a restore may copy: a regular file (not a link) that reads as what it backs up, a
// picture or a whole art file. An empty handle, a folder, a link or a damaged file would put
// nothing sound in the system's place.
bool isUsableBackup(const FileHandle& backup, BackupKind kind);

// A staged picture a step may move: a regular file that decodes whole, in the given format and at
// the given size where they are given. Anything else would put a broken picture in the system's
// place, where the login window, and the next start, would fail on it.
bool isStagedPicture(const FileHandle& staged, std::optional<PictureFormat> format, std::optional<QSize> size);

} // namespace JobSteps
