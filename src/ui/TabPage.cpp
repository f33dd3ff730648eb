#include "TabPage.h"

TabPage::TabPage(QWidget* coordinateOrigin)
    : m_origin(coordinateOrigin)
{
}

void TabPage::place(QWidget* control, const QRect& rect)
{
    control->setParent(this);
    m_controls.emplace_back(control, rect);
    replace();
}

void TabPage::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    replace();
}

void TabPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    replace();
}

void TabPage::replace()
{
    // Until the page sits inside the origin there is nothing to measure from; the tab panel
    // moves it into place before it is first shown.
    if (!m_origin->isAncestorOf(this))
        return;
    const QPoint offset = mapTo(m_origin, QPoint(0, 0));
    for (const auto& [control, rect] : m_controls)
        if (control)
            control->setGeometry(rect.translated(-offset));
}
