#pragma once

#include "platform/FileHandle.h"

#include <QObject>
#include <QStringList>

class QWidget;

// Makes a control accept file drags of registered file types. A drag is offered only when its
// first file's name matches one of the accepted types; the drop is then handed on with that
// file after the drop event has returned, so the handler may process events and show messages.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    // The control's drop target, created on first use.
    static FileDropTarget* of(QWidget* control);

    // A type name of FileTypes, looked up when a drag arrives.
    void acceptFileType(const QString& name);
    bool accepts(const FileHandle& file) const;

signals:
    void dropped(FileHandle file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FileDropTarget(QWidget* control);

    QStringList m_types;
};
