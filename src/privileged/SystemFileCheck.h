#pragma once

#include "platform/FileHandle.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

// What a system file holds after a privileged step that did not end as planned, told by its
// content, never assumed: the bytes it held before the step, the bytes the step was to put
// there, or neither (also when it could not be read).
class SystemFileCheck {
public:
    enum class State { Unchanged, NewInPlace, Unknown };

    // The file the step replaces (the file of that name inside a folder destination), with its
    // content and the content to be installed taken now, before the step; off the event loop,
    // since an art file is large.
    static QCoro::Task<SystemFileCheck> before(FileHandle destination, FileHandle source);

    // Reads the file again and tells which of the two it holds.
    QCoro::Task<State> now() const;

    const FileHandle& target() const { return m_target; }

private:
    FileHandle m_target;
    QByteArray m_before; // digest of the old content; kMissing when there was no file
    QByteArray m_new;    // digest of the content to install; empty when it could not be read
};
