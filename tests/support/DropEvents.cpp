/*
 * Simulates a file drop on a widget by sending an enter, a move and a drop event synchronously at
 * its centre, all carrying one mime payload of file URLs and offering copy or link.
 */
#include "DropEvents.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

bool dropFiles(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF centre = QRectF(target->rect()).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;

    QDragEnterEvent enter(centre.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag here, so the move and the drop are never sent and the answer
    // is false.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(centre.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(centre, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
