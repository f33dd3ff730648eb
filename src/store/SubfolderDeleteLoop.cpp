#include "SubfolderDeleteLoop.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"

#include <cerrno>

QCoro::Task<> subfolderDeleteLoop(FileHandle folder, int* failure)
{
    if (folder.isEmpty() || !folder.exists() || !folder.isFolder())
        co_return;
    // One listing, walked from the last entry to the first: the same order as asking for entry
    // n down to 1, without listing the folder again for every entry.
    const auto entries = folder.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->isFolder())
            co_await subfolderDeleteLoop(*it, failure);
        if (!it->remove() && failure && *failure == 0)
            *failure = errno != 0 ? errno : EIO;
        co_await platform().scheduler.yield();
    }
}

QCoro::Task<> removeWithContent(FileHandle item)
{
    co_await subfolderDeleteLoop(item);
    item.remove();
}
