#include "ShownName.h"

#include "privileged/launcher/QuotedPath.h"

QString shownName(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return QString::fromStdString(QuotedPath::escaped(std::string_view(bytes.constData(), size_t(bytes.size())), false));
}

QString plainToolTip(const QString& text)
{
    // A tooltip guesses whether its text is markup; text escaped inside an explicit paragraph
    // leaves nothing to guess.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}
