#pragma once

#include "SystemFileCheck.h"

#include <QString>
#include <QtGlobal>

// The words of a job whose step could not run or did not end as planned. Each says only what
// was checked: a system file is called unchanged or replaced only after its content was compared.
namespace StepMessages {

enum class Artwork { LoginImage, LoginLogo };

// "The new login image could not be prepared, so nothing was installed.", the cause where one is
// known, and that the system's artwork is unchanged: no command that could change it was run.
QString notPrepared(Artwork artwork, const QString& cause = {});

// Why a step in the working folder failed, for such a message: what was done, to which item, and
// the system's words for errno ("No space left on device"), where it is not 0.
QString workingFolderFailure(const QString& what, const QString& item, int error);

// What the system file holds, as checked. restoring: the step was to put the backup back.
QString systemFileState(SystemFileCheck::State state, const FileHandle& target, bool restoring);

// A start that failed for another reason than a refused password or a cancel, with its status,
// and what the system file holds.
QString notStarted(qint32 status, const QString& state);

// A command that started and failed: its cause and what the system file holds. When the file
// holds the new artwork all the same, the text says that the command did not end normally.
QString commandFailed(const QString& cause, SystemFileCheck::State state, const QString& stateText);

// A command still running when the step stopped waiting for it.
QString commandNotEnded(qint64 seconds, const QString& stateText);

} // namespace StepMessages
