/*
 * Implements Dialogs for screenshot runs. messageBox renders each box to a numbered PNG and
 * records the path, saveFileName answers with an empty name, and quit only sets a flag and emits a
 * signal.
 */
#include "CapturingDialogs.h"

#include "platform/EventLoopYield.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

CapturingDialogs::CapturingDialogs(QDir outputFolder)
    : m_outputFolder(std::move(outputFolder))
{
}

QCoro::Task<> CapturingDialogs::messageBox(QString text)
{
    QTextStream(stdout) << "Message: " << QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
    {
        // Built as the program's own message box is, so the picture shows what a user sees.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Sceneva"), text, QMessageBox::Ok);
        box.show();
        QApplication::processEvents();
        // Incrementing first numbers the files from 1.
        const QString file = m_outputFolder.filePath(QStringLiteral("message-%1.png").arg(++m_count));
        if (box.grab().save(file))
            m_files.append(file);
    }
    // The yield, which comes after the box is destroyed, lets the event loop run before the caller
    // resumes.
    co_await EventLoopYield{};
}

QCoro::Task<QString> CapturingDialogs::saveFileName(QString, QString)
{
    co_return QString();
}

void CapturingDialogs::quit()
{
    m_quitRequested = true;
    emit quitRequestedSignal();
}
