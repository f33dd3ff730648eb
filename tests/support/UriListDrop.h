#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// Drags a text/uri-list, as Linux file managers send it, onto the middle of a widget through
// real drag and drop events. Answers whether the widget accepted the drag and then the drop.
struct UriListDropResult {
    bool dragAccepted = false;
    bool dropAccepted = false;
};

// file:// and the path's bytes percent-encoded where a URI needs it, whatever their encoding.
inline QByteArray fileUri(const QByteArray& pathBytes)
{
    return "file://" + pathBytes.toPercentEncoding("/");
}

inline UriListDropResult dropUriList(QWidget* target, const QByteArray& uriList)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint centre = target->rect().center();
    UriListDropResult result;
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.dragAccepted = enter.isAccepted();
    if (!result.dragAccepted)
        return result;
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    return result;
}
