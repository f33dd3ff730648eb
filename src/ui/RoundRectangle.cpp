#include "RoundRectangle.h"

#include <QPainter>

RoundRectangle::RoundRectangle(const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
}

void RoundRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the path runs half a border inside the box to keep
    // the whole border within it.
    const qreal inset = m_style.borderWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_style.borderWidth > 0 ? QPen(m_style.border, m_style.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(box, m_style.cornerOval.width() / 2.0, m_style.cornerOval.height() / 2.0);
}
