#include "QtDialogs.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QMessageBox>
#include <QPointer>

QCoro::Task<> QtDialogs::messageBox(QString text)
{
    // Modal to the whole program, but awaited through its signal rather than a nested event
    // loop, so other coroutines and the timers keep running while it is open.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sceneva"), text,
                                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    co_await qCoro(box.data(), &QMessageBox::finished);
}

void QtDialogs::quit()
{
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
