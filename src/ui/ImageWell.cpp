/*
 * Draws a sunken frame and its picture unscaled, clipped to the contents area.
 */
#include "ImageWell.h"

#include <QPainter>

ImageWell::ImageWell(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void ImageWell::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    update();
}

void ImageWell::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_picture || m_picture->isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    const QRect target(QPoint(), m_picture->size());
    // Centred on the whole widget rectangle, so a picture larger than the well shows only its
    // middle part.
    painter.drawImage(target.translated(rect().center() - target.center()), *m_picture);
}
