#pragma once

#include "CallerRights.h"
#include "Descriptor.h"
#include "LauncherRequest.h"
#include "LauncherResult.h"

#include <string>
#include <sys/stat.h>

// One accepted command, carried out with /bin/mv -f and /bin/cp -f's results but confined to the
// volume and never leaving a half-written destination. prepare() opens and checks everything
// without touching a file: the root with the caller's rights, which must be a real Mac volume
// of the launcher's own mount tree (openVolumeRoot); the destination's existing folder inside
// the root as if the root were "/", so that no link or ".." leads out of it, and without
// crossing a mount; the final name without following it; the source with the caller's rights,
// which must be a regular file of the caller's own. replace() then writes the destination from
// the open source: an unnamed temporary file in the destination's folder (a named one where
// the file system has none), synced, and renamed over the final name (a link there is
// replaced, never written through); a move removes its source afterwards with the caller's
// rights.
class FileReplace {
public:
    FileReplace(LauncherRequest request, Caller caller);

    // kDone when replace() may run; kRefused when the command may not be carried out; another
    // status when the system did not let the check finish.
    LauncherResult prepare();
    LauncherResult replace();

private:
    LauncherResult openDestination();
    LauncherResult openSource();

    LauncherRequest m_request;
    Caller m_caller;
    Descriptor m_root;
    Descriptor m_folder;       // holds the destination's final name
    Descriptor m_sourceFolder; // holds the source, opened with the caller's rights
    Descriptor m_source;
    std::string m_sourceName;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0644;
};
