#include "waitingcall.h"

#include "waitdialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How long a stopped call may take to end with the database's own message.
constexpr int stopGraceMs = 3000;

// How long the window's thread waits for an answer before it goes back to its loop: less
// than a person takes for a pause.
constexpr std::chrono::milliseconds quickAnswer{100};

std::atomic<int> unseenRunning = 0;

// The calls' threads, kept for the next call; a call left to end unseen keeps its own.
QThreadPool &threads()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(256);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    (void)configured;
    return pool;
}

} // namespace

// What the call's thread and the window share. The thread tells the call its ending only
// while the call still listens, so a late ending reaches nothing.
struct WaitingCall::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    WaitingCall *listener = nullptr;
    bool workEnded = false;
    CallEnding ending;
    bool leftUnseen = false;
};

WaitingCall::WaitingCall(QWidget *window, Channel channel)
    : QObject(window), m_window(window), m_channel(std::move(channel)), m_shared(std::make_shared<Shared>())
{
    m_shared->listener = this;
    m_dialogTimer.setSingleShot(true);
    m_dialogTimer.setTimerType(Qt::PreciseTimer);
    m_dialogTimer.setInterval(dialogAfterMs);
    connect(&m_dialogTimer, &QTimer::timeout, this, &WaitingCall::showDialog);
    m_stopGrace.setSingleShot(true);
    m_stopGrace.setInterval(stopGraceMs);
    connect(&m_stopGrace, &QTimer::timeout, this, [this] { finish({false, m_channel.stoppedMessage, {}}, true); });
}

WaitingCall::~WaitingCall()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->listener = nullptr;
}

int WaitingCall::unseenCallsRunning()
{
    return unseenRunning.load();
}

void WaitingCall::start()
{
    m_clock.start();
    m_dialogTimer.start();
    threads().start([shared = m_shared, work = m_channel.work] {
        CallEnding ending{true, {}, {}};
        try {
            ending.warnings = work();
        } catch (const std::exception &error) {
            ending = {false, QString::fromUtf8(error.what()), {}};
        } catch (...) {
            ending = {false, QCoreApplication::translate("WaitingCall", "The call failed without a message"), {}};
        }
        const std::lock_guard lock(shared->mutex);
        shared->workEnded = true;
        shared->ending = ending;
        shared->changed.notify_all();
        if (shared->leftUnseen)
            --unseenRunning;
        if (shared->listener)
            QMetaObject::invokeMethod(shared->listener, [listener = shared->listener, ending] {
                listener->workEnded(ending);
            }, Qt::QueuedConnection);
    });
    // A quick answer is taken here, without a trip through the event loop: a fast call costs
    // what it cost when the window's thread made it itself.
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->changed.wait_for(lock, quickAnswer, [this] { return m_shared->workEnded; })) {
        const CallEnding ending = m_shared->ending;
        lock.unlock();
        finish(ending, false);
    }
}

void WaitingCall::workEnded(const CallEnding &ending)
{
    finish(ending, false);
}

void WaitingCall::showDialog()
{
    if (m_finished)
        return;
    m_dialog = new WaitDialog(m_window, m_channel.waitingFor, m_clock.elapsed());
    connect(m_dialog, &WaitDialog::stopRequested, this, &WaitingCall::stopWaiting);
    if (m_stopping)
        m_dialog->showStopping();
    m_dialog->show();
}

void WaitingCall::stopWaiting()
{
    if (m_stopping || m_finished)
        return;
    m_stopping = true;
    if (m_dialog)
        m_dialog->showStopping();
    if (!m_channel.stop) {
        finish({false, m_channel.stoppedMessage, {}}, true);
        return;
    }
    std::thread(m_channel.stop).detach();
    m_stopGrace.start();
}

void WaitingCall::leaveUnseen()
{
    finish({false, m_channel.stoppedMessage, {}}, true);
}

void WaitingCall::finish(const CallEnding &ending, bool leavingUnseen)
{
    if (m_finished)
        return;
    m_finished = true;
    m_dialogTimer.stop();
    m_stopGrace.stop();
    bool unseen = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->listener = nullptr;
        if (leavingUnseen && !m_shared->workEnded) {
            m_shared->leftUnseen = true;
            ++unseenRunning;
            unseen = true;
        }
    }
    delete m_dialog;
    if (unseen)
        emit leftUnseen();
    emit ended(ending);
}
