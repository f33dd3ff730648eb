#include "SubfolderDeleteLoop.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"

#include <cerrno>

QCoro::Task<int> subfolderDeleteLoop(FileHandle folder)
{
    if (folder.isEmpty() || !folder.exists() || !folder.isFolder())
        co_return 0;
    int failure = 0;
    // One listing, walked from the last entry to the first: the same order as asking for entry
    // n down to 1, without listing the folder again for every entry.
    const auto entries = folder.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->isFolder()) {
            // Started in a statement of its own and awaited after: GCC 12 loses the value of a
            // task made inside the co_await expression here.
            QCoro::Task<int> emptying = subfolderDeleteLoop(*it);
            const int inside = co_await std::move(emptying);
            if (failure == 0)
                failure = inside;
        }
        if (!it->remove() && failure == 0)
            failure = errno != 0 ? errno : EIO;
        co_await platform().scheduler.yield();
    }
    co_return failure;
}

QCoro::Task<> removeWithContent(FileHandle item)
{
    co_await subfolderDeleteLoop(item);
    item.remove();
}
