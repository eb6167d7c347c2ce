#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class WaitDialog;

// How a call to a channel ended, as the window learns it on its own thread.
struct CallEnding
{
    bool succeeded = false;
    // The channel's, the database's or the server's message; ours where the user stopped
    // waiting and the channel could not say more.
    QString message;
    // What the database said beside a success, in its words.
    QStringList warnings;
    // The tool's own words on a failure: which path, the layer, what to change; may be empty.
    QString explanation;
};

// One call of the window to a channel, run off the window's thread so that the window
// keeps painting. A call that has not ended within half a second shows a small wait dialog
// over the window: what it waits for, the seconds that pass, and a button to stop waiting.
// A call that ends sooner shows nothing. ended() comes once, on the window's thread; for
// a call that ends within a tenth of a second, already inside start().
class WaitingCall : public QObject
{
    Q_OBJECT

public:
    static constexpr int dialogAfterMs = 500;

    // What a channel gives for one call. work runs on a thread of its own and throws
    // std::exception with the message of a failure. stop, if set, runs on a thread of its
    // own when the user stops waiting (a cancel request, which may block); then the call
    // waits a moment for work to end with the database's own message. stoppedMessage is
    // what the user is told when work has not ended by then, or at once where there is no
    // stop: the call is then left to end unseen.
    struct Channel
    {
        QString waitingFor;
        // Returns what the database said beside success.
        std::function<QStringList()> work;
        std::function<void()> stop;
        QString stoppedMessage;
        // Where set, handed a function before work runs, which work's thread calls to say
        // what the call waits for from then on; the dialog shows it.
        std::function<void(std::function<void(const QString &)>)> tellWaitingFor;
    };

    WaitingCall(QWidget *window, Channel channel);
    ~WaitingCall() override;

    // meanwhile runs on the window's thread once the call's thread has been handed the work
    // (the window's own share of a click, done while the call's thread wakes), and must not
    // throw.
    void start(const std::function<void()> &meanwhile = {});
    // The dialog's button, and closing the window: as the channel's stop has it.
    void stopWaiting();
    bool stopping() const { return m_stopping; }
    // Ends the wait at once, whatever the stop is still doing: the call goes on unseen.
    void leaveUnseen();

    // Threads of calls that were left to end unseen and have not yet: the process need
    // not wait for them when it ends.
    static int unseenCallsRunning();

signals:
    void ended(const CallEnding &ending);
    // The call was left to end unseen (stoppedMessage told).
    void leftUnseen();

private:
    struct Shared;
    std::optional<CallEnding> quickAnswer();
    void workEnded(const CallEnding &ending);
    void showDialog();
    void setWaitingFor(const QString &waitingFor);
    void finish(const CallEnding &ending, bool leavingUnseen);

    QWidget *m_window;
    Channel m_channel;
    std::shared_ptr<Shared> m_shared;
    QTimer m_dialogTimer;
    QTimer m_stopGrace;
    QElapsedTimer m_clock;
    QPointer<WaitDialog> m_dialog;
    bool m_stopping = false;
    bool m_finished = false;
};
