#pragma once

#include "platform/Picture.h"

#include <QFrame>

// A sunken well that shows one picture unscaled, centred and clipped to the well.
class ImageWell : public QFrame {
    Q_OBJECT
public:
    explicit ImageWell(QWidget* parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(Picture picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_picture;
};
