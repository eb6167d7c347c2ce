#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;
class QPushButton;

// The small dialog over the window while a call is slow: what the call waits for, the
// seconds since it started, counting, and a button to stop waiting. It leaves the window
// itself open to closing, which ends the wait too.
class WaitDialog : public QDialog
{
    Q_OBJECT

public:
    WaitDialog(QWidget *window, QString waitingFor, qint64 startedMsAgo);

    // The button was pressed: the dialog says so until the call ends.
    void showStopping();
    // The call has come to wait for something else.
    void setWaitingFor(const QString &waitingFor);

signals:
    void stopRequested();

protected:
    void reject() override;

private:
    void showElapsed();
    void describeWait();

    QString m_waitingFor;
    qint64 m_startedAt;
    QLabel *m_text;
    QPushButton *m_stop;
    QTimer m_tick;
    bool m_stopping = false;
};
