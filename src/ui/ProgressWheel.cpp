/*
 * Draws twelve spokes around the centre, each fainter the further it trails the leading one. A
 * timer moves the lead one spoke per tick, so a full turn takes about a second. The timer runs
 * only between a show event and a hide event.
 */
#include "ProgressWheel.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
constexpr std::chrono::milliseconds kTurnTime{1000};
}

ProgressWheel::ProgressWheel(QWidget* parent)
    : QWidget(parent)
{
    // 1000 ms / 12 truncates to an 83 ms tick, so a turn takes 996 ms.
    m_timer.setInterval(kTurnTime / kSpokes);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The lead wraps from 11 back to 0.
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // Painting happens in a 16-unit square scaled to the shorter side, so spokes from radius 3.6
    // to 7.0 stay inside the widget.
    painter.scale(side / 16.0, side / 16.0);
    QColor spoke = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is darkest; those behind it fade like a trail.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Age 0 is fully opaque; age 11 gets alpha 1 − 11 × 0.75 / 12 = 0.3125, so no spoke
        // disappears.
        spoke.setAlphaF(1.0 - age * 0.75 / kSpokes);
        painter.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -3.6), QPointF(0, -7.0));
        painter.restore();
    }
}
