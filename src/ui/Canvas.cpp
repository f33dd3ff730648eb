/*
 * Keeps one backdrop picture and paints it unscaled at the top-left, over the palette's window
 * colour; each new backdrop schedules a repaint.
 */
#include "Canvas.h"

#include <QPainter>

Canvas::Canvas(QWidget* parent)
    : QWidget(parent)
{
}

void Canvas::setBackdrop(Picture backdrop)
{
    m_backdrop = std::move(backdrop);
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_backdrop)
        painter.drawImage(QPoint(0, 0), *m_backdrop);
}
