#pragma once

#include "platform/FileHandle.h"

#include <QString>
#include <optional>

// Why a privileged step must not start: its destination is on a file system mounted read-only,
// where the command could only fail after the password. The text names the volume and says how
// to remount it. Empty when the step may start, also when the destination cannot be checked.
std::optional<QString> readOnlyRefusal(const FileHandle& destination);
