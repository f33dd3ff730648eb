#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle with rounded corners and a border of one colour.
class RoundRectangle : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor border;
        int borderWidth = 1;
        QSize cornerOval{16, 16}; // the full oval, as the Mac gives it, not its radius
    };

    explicit RoundRectangle(const Style& style, QWidget* parent = nullptr);

    const Style& style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};
