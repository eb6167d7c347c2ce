#include "waitdialog.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WaitDialog::WaitDialog(QWidget *window, QString waitingFor, qint64 startedMsAgo)
      : QDialog(window), m_waitingFor(std::move(waitingFor)),
        m_startedAt(QDateTime::currentMSecsSinceEpoch() - startedMsAgo), m_text(new QLabel(this)),
        m_stop(new QPushButton(tr("Stop waiting"), this))
{
    setWindowTitle(QApplication::applicationDisplayName());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_stop, 0, Qt::AlignRight);
    connect(m_stop, &QPushButton::clicked, this, &WaitDialog::reject);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &WaitDialog::showElapsed);
    m_tick.start();
    showElapsed();
    describeWait();
    m_stop->setFocus();
}

void WaitDialog::showStopping()
{
    m_stopping = true;
    m_stop->setEnabled(false);
    showElapsed();
    describeWait();
}

void WaitDialog::setWaitingFor(const QString &waitingFor)
{
    m_waitingFor = waitingFor;
    showElapsed();
    describeWait();
}

void WaitDialog::reject()
{
    // Escape and the dialog's own close button stop waiting as the button does; the
    // dialog goes when the call has ended.
    if (!m_stopping)
        emit stopRequested();
}

void WaitDialog::showElapsed()
{
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - m_startedAt) / 1000;
    m_text->setText(m_stopping ? tr("Stopping the wait for %1 (%2 s)…").arg(m_waitingFor).arg(seconds)
                               : tr("Waiting for %1: %2 s").arg(m_waitingFor).arg(seconds));
}

void WaitDialog::describeWait()
{
    // What a screen reader says with the dialog's name: what the call waits for, without the
    // count, which changes every second and would be spoken again each time.
    setAccessibleDescription(m_stopping ? tr("Stopping the wait for %1").arg(m_waitingFor)
                                        : tr("Waiting for %1").arg(m_waitingFor));
}
