#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate spinner. It turns while it is shown and stands still while hidden, so a
// hidden wheel costs no timer events.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
