#pragma once

#include "platform/Picture.h"

#include <QWidget>

// Shows its backdrop picture unscaled from the top-left corner, over the erased background.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    Picture backdrop() const { return m_backdrop; }
    void setBackdrop(Picture backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_backdrop;
};
