/*
 * Attaches one drop filter to each control, found again by of() as the control's direct child, so
 * accepted type names accumulate on it. The filter answers drag enter and drag move by checking
 * the dragged file against those names. On a drop it posts the file to dropped through the event
 * loop.
 */
#include "FileDropTarget.h"

#include "FileTypes.h"
#include "platform/DraggedFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>
#include <QWidget>

FileDropTarget* FileDropTarget::of(QWidget* control)
{
    if (auto* existing = control->findChild<FileDropTarget*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FileDropTarget(control);
}

FileDropTarget::FileDropTarget(QWidget* control)
    : QObject(control)
{
    control->setAcceptDrops(true);
    control->installEventFilter(this);
}

void FileDropTarget::acceptFileType(const QString& name)
{
    if (!m_types.contains(name))
        m_types.append(name);
}

bool FileDropTarget::accepts(const FileHandle& file) const
{
    if (file.isEmpty())
        return false;
    // Names are looked up at each drag, so a name added before FileTypes::registerTypes starts
    // matching once registration has run; an unknown name matches nothing.
    for (const QString& name : m_types)
        if (const FileType* type = FileTypes::byName(name); type && type->matches(file.nativePath()))
            return true;
    return false;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData() && accepts(draggedFile(*drag->mimeData())))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true keeps the control's own drag handling out of every drag event.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const FileHandle file = drop->mimeData() ? draggedFile(*drop->mimeData()) : FileHandle();
        if (!accepts(file)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        QTimer::singleShot(0, this, [this, file] { emit dropped(file); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
