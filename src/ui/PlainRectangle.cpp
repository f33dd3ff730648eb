/*
 * Paints a fill, then a border b pixels wide, with one colour on the top and left strips and
 * another on the bottom and right strips.
 */
#include "PlainRectangle.h"

#include <QPainter>

PlainRectangle::PlainRectangle(const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
}

void PlainRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int b = m_style.borderWidth;
    painter.fillRect(rect(), m_style.fill);
    painter.fillRect(0, 0, w, b, m_style.topLeftBorder);
    painter.fillRect(0, 0, b, h, m_style.topLeftBorder);
    painter.fillRect(0, h - b, w, b, m_style.bottomRightBorder);
    // The right strip starts at b, so the top-right corner keeps the top colour; the bottom strip,
    // drawn after the left one, takes the bottom-left corner.
    painter.fillRect(w - b, b, b, h - b, m_style.bottomRightBorder);
}
