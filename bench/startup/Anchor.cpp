// The start-up benchmark's anchor: what any Qt Widgets program pays to show a window like the
// program's. A bare QMainWindow with a menu bar and a few labels, linked against Qt Widgets
// only, counted as shown when its first paint has ended.
#include "../support/SpawnClock.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

class AnchorWindow : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMainWindow::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // The children paint and the backing store is flushed in this same pass; the queued
        // call runs once all of that has ended.
        QTimer::singleShot(0, this, [] {
            std::printf("shown %.3f\npeak %ld\n", sinceSpawn(), ownPeakKiB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    sinceSpawn();
    QApplication application(argc, argv);
    AnchorWindow window;
    window.setWindowTitle(QStringLiteral("Anchor"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Anchor"));
    menu->addAction(QStringLiteral("About Anchor ..."));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quit"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (const char* text : {"Current login image", "New login image", "Drop a picture here", "Status"})
        layout->addWidget(new QLabel(QString::fromLatin1(text)));
    content->setFixedSize(640, 300);
    window.setCentralWidget(content);
    window.show();
    return QApplication::exec();
}
