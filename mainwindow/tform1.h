#pragma once

#include "tadoquery.h"
#include "tclientdataset.h"
#include "tdcomconnection.h"
#include "ui_tform1.h"
#include "waitingcall.h"

#include <QPointer>
#include <QWidget>

// The one window: inputs, the two insert buttons with their log boxes, and the
// reference scripts. The layout and texts live in tform1.ui.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // Sends the TEST_P insert, or the free statement of Memo6, through the application server.
    void Button1Click(QObject *Sender);
    // Runs the TEST_P insert directly on the database.
    void Button2Click(QObject *Sender);

    TClientDataSet ClientDataSet1{QStringLiteral("ClientDataSet1")};
    TDCOMConnection DCOMConnection1{QStringLiteral("DCOMConnection1")};
    TADOQuery ADOQuery1;

    // Whether the window waits for a call; a click meanwhile starts nothing, and is not
    // kept for later.
    bool callRunning() const { return m_call != nullptr; }
    // The calls that windows of the process wait for.
    static int callsRunning();

protected:
    // Closing during a call stops waiting for it, as its button would, and closes at once.
    void closeEvent(QCloseEvent *event) override;

private:
    void keepCheckedRadioButtonTheTabStop();
    // Runs handler for a click, unless a call runs; an error escaping it ends in the box.
    void click(void (TForm1::*handler)(QObject *), QObject *sender);
    // log writes the click's statement to its log box: while the call's thread starts and
    // works, or before the failure of a call that cannot be made is shown.
    void startCall(const std::function<void()> &log, const std::function<WaitingCall::Channel()> &prepare,
                   std::function<void()> whenLeftUnseen);
    // Where every call ends, on the window's thread: a failure in the error box; a success
    // shows nothing more here.
    void callEnded(const CallEnding &ending);

    QPointer<WaitingCall> m_call;
};
