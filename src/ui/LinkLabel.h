#pragma once

#include <QLabel>

// A label that reacts to a mouse press, as a link does; it takes the press so that the window
// beneath does not see it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
