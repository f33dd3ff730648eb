#include "SubfolderDeleteLoop.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"

QCoro::Task<> subfolderDeleteLoop(FileHandle folder)
{
    if (folder.isEmpty() || !folder.exists() || !folder.isFolder())
        co_return;
    // One listing, walked from the last entry to the first: the same order as asking for entry
    // n down to 1, without listing the folder again for every entry.
    const auto entries = folder.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->isFolder()) {
            co_await subfolderDeleteLoop(*it);
            it->remove();
        } else {
            it->remove();
        }
        co_await platform().scheduler.yield();
    }
}

QCoro::Task<> removeWithContent(FileHandle item)
{
    co_await subfolderDeleteLoop(item);
    item.remove();
}
