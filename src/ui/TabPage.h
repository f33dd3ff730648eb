#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

// A page of a tab panel whose controls are given in the coordinates of an outer widget (the
// window's content), as every control of the window is. Where the page itself lies depends
// on the style's tab bar and frame, so the page moves its controls whenever it is moved or
// resized, keeping each at its given place in the outer widget.
class TabPage : public QWidget {
    Q_OBJECT
public:
    explicit TabPage(QWidget* coordinateOrigin);

    // Makes control a child of this page, at rect in the origin's coordinates.
    void place(QWidget* control, const QRect& rect);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void replace();

    QWidget* m_origin;
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_controls;
};
