#pragma once

#include "platform/Dialogs.h"

#include <QDir>
#include <QObject>
#include <QStringList>

// Shows each message box just long enough to render it to OUTDIR/message-N.png, prints its
// text, and dismisses it, so the sequence that asked goes on as after a click on OK. A quit
// request is recorded and announced instead of ending the program.
class CapturingDialogs : public QObject, public Dialogs {
    Q_OBJECT
public:
    explicit CapturingDialogs(QDir outputFolder);

    QCoro::Task<> messageBox(QString text) override;
    // Nothing is saved where a user would choose: the answer is always "cancelled".
    QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) override;
    void quit() override;

    bool quitRequested() const { return m_quitRequested; }
    QStringList files() const { return m_files; }

signals:
    void quitRequestedSignal();

private:
    QDir m_outputFolder;
    QStringList m_files;
    int m_count = 0;
    bool m_quitRequested = false;
};
