#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle whose border has one colour on the top and left edges and another on the
// bottom and right edges, which gives it a raised or sunken look.
class PlainRectangle : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor topLeftBorder;
        QColor bottomRightBorder;
        int borderWidth = 1;
    };

    explicit PlainRectangle(const Style& style, QWidget* parent = nullptr);

    const Style& style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};
