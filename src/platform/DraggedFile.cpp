#include "DraggedFile.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

namespace {

QByteArray firstUri(const QMimeData& data)
{
    const QByteArray list = data.data(QStringLiteral("text/uri-list"));
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            return line;
    }
    // A drag from within Qt may carry its URLs without the raw list.
    const QList<QUrl> urls = data.urls();
    return urls.isEmpty() ? QByteArray() : urls.first().toEncoded();
}

} // namespace

FileHandle draggedFile(const QMimeData& data)
{
    const QByteArray uri = firstUri(data);
    const QByteArray scheme = "file://";
    if (!uri.startsWith(scheme))
        return {};
    QByteArray rest = uri.mid(scheme.size());
    // file:///path or file://localhost/path; another host is not a local file.
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return {};
    const QByteArray host = rest.left(slash);
    if (!host.isEmpty() && host != "localhost")
        return {};
    const QByteArray path = QByteArray::fromPercentEncoding(rest.mid(slash));
    if (path.contains('\0'))
        return {};
    return FileHandle(std::filesystem::path(path.toStdString()));
}
