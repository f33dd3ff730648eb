#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class SystemInfo;

// Decides which generation of login artwork the system has, or refuses it.
class VersionGate {
public:
    // One of the five system version codes; empty for a system the program does not serve.
    static std::optional<qint32> classify(SystemInfo& system);

    // The application's own check: the default login picture must be there.
    static bool defaultPicturePresent(SystemInfo& system);

    static QString refusalProblem();
    static QString missingDefaultPictureProblem();
};
