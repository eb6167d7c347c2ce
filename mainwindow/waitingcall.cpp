#include "waitingcall.h"

#include "explanationtext.h"
#include "odbcerror.h"
#include "waitdialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <QThreadPool>

#include <algorithm>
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
constexpr std::chrono::milliseconds quickAnswerWait{100};
// Of that, how long it watches for the answer awake: a thread put to sleep takes longer to
// wake than the rest of a fast answer's way back. Longer slows the calls that touch a disk.
constexpr std::chrono::microseconds watchAwake{300};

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
    // The window's thread waits for a quick answer and takes the ending itself.
    bool windowWaiting = false;
    std::atomic<bool> workEnded = false; // set once ending is written
    CallEnding ending;
    bool leftUnseen = false;
};

WaitingCall::WaitingCall(QWidget *window, Channel channel)
    : QObject(window), m_window(window), m_channel(std::move(channel)), m_shared(std::make_shared<Shared>())
{
    m_shared->listener = this;
    m_dialogTimer.setSingleShot(true);
    m_dialogTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dialogTimer, &QTimer::timeout, this, &WaitingCall::showDialog);
    m_stopGrace.setSingleShot(true);
    m_stopGrace.setInterval(stopGraceMs);
    connect(&m_stopGrace, &QTimer::timeout, this, [this] { finish({false, m_channel.stoppedMessage, {}, {}}, true); });
    if (m_channel.tellWaitingFor)
        m_channel.tellWaitingFor([shared = m_shared](const QString &waitingFor) {
            // Posted while the call still listens; a call deleted before it runs drops it.
            const std::lock_guard lock(shared->mutex);
            if (WaitingCall *call = shared->listener)
                QMetaObject::invokeMethod(call, [call, waitingFor] { call->setWaitingFor(waitingFor); },
                                          Qt::QueuedConnection);
        });
}

void WaitingCall::setWaitingFor(const QString &waitingFor)
{
    m_channel.waitingFor = waitingFor;
    if (m_dialog)
        m_dialog->setWaitingFor(waitingFor);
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

void WaitingCall::start(const std::function<void()> &meanwhile)
{
    m_clock.start();
    m_shared->windowWaiting = true;
    threads().start([shared = m_shared, work = m_channel.work] {
        CallEnding ending{true, {}, {}, {}};
        try {
            ending.warnings = work();
        } catch (const odbc::Error &error) {
            ending = {false, error.message(), {}, explain::explanationText(error.explanation())};
        } catch (const std::exception &error) {
            ending = {false, QString::fromUtf8(error.what()), {}, {}};
        } catch (...) {
            ending = {false, QCoreApplication::translate("WaitingCall", "The call failed without a message"), {}, {}};
        }
        const std::lock_guard lock(shared->mutex);
        shared->ending = ending;
        shared->workEnded = true;
        shared->changed.notify_all();
        if (shared->leftUnseen)
            --unseenRunning;
        if (shared->listener && !shared->windowWaiting)
            QMetaObject::invokeMethod(shared->listener, [listener = shared->listener, ending] {
                listener->workEnded(ending);
            }, Qt::QueuedConnection);
    });
    if (meanwhile)
        meanwhile();
    // A quick answer is taken here, without a trip through the event loop: a fast call costs
    // what it cost when the window's thread made it itself.
    if (const std::optional<CallEnding> ending = quickAnswer()) {
        finish(*ending, false);
        return;
    }
    m_dialogTimer.start(std::max(0, dialogAfterMs - int(m_clock.elapsed())));
}

std::optional<CallEnding> WaitingCall::quickAnswer()
{
    const auto awakeUntil = std::chrono::steady_clock::now() + watchAwake;
    while (!m_shared->workEnded && std::chrono::steady_clock::now() < awakeUntil)
        std::this_thread::yield();
    std::unique_lock lock(m_shared->mutex);
    const bool ended = m_shared->changed.wait_for(lock, quickAnswerWait, [this] { return m_shared->workEnded.load(); });
    // From now on the ending comes through the event loop.
    m_shared->windowWaiting = false;
    if (!ended)
        return std::nullopt;
    return m_shared->ending;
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
        finish({false, m_channel.stoppedMessage, {}, {}}, true);
        return;
    }
    std::thread(m_channel.stop).detach();
    m_stopGrace.start();
}

void WaitingCall::leaveUnseen()
{
    finish({false, m_channel.stoppedMessage, {}, {}}, true);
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
