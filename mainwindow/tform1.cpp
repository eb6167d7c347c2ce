#include "tform1.h"

#include "composition.h"
#include "errordisplay.h"
#include "memotext.h"
#include "referenceserver.h"
#include "warningsbox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>

namespace {

int running = 0;

const char *const stoppedDirect = QT_TRANSLATE_NOOP(
    "TForm1",
    "Stopped waiting for the database, which has not answered the request to cancel the statement. If it runs to "
    "its end, it is stored: look in the table before you click again; the next click opens a connection of its own");
const char *const stoppedAppServer = QT_TRANSLATE_NOOP(
    "TForm1",
    "Stopped waiting for the application server. It cannot take the statement back: the server may still run it");

// A top-level plain widget is read as a filler; the window is a frame, as a main window is,
// so that a screen reader speaks it as the window it is.
QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm1 *>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool windowRoleInstalled = (QAccessible::installFactory(windowInterface), true);
    setupUi(this);
    // The stored caption is empty, so the title bar shows the application title alone;
    // screen readers name the window by the same words.
    setAccessibleName(QGuiApplication::applicationDisplayName());
    move(91, 103);
    for (QLabel *label : {Label1, Label2, Label3})
        label->adjustSize();
    // Tab stops every eight average characters, as the scripts were laid out for.
    for (QPlainTextEdit *memo : std::initializer_list<QPlainTextEdit *>{Memo1, Memo2, Memo3, Memo4, Memo5, Memo6, Memo7})
        memo->setTabStopDistance(8 * memo->fontMetrics().averageCharWidth());

    ClientDataSet1.ProviderName = QLatin1String(referenceserver::providerName);
    ClientDataSet1.RemoteServer = &DCOMConnection1;
    DCOMConnection1.ServerGUID = QLatin1String(referenceserver::classId);
    DCOMConnection1.ServerName = QLatin1String(referenceserver::progId);

    connect(Button1, &QPushButton::clicked, this, [this] { click(&TForm1::Button1Click, Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { click(&TForm1::Button2Click, Button2); });
    keepCheckedRadioButtonTheTabStop();
}

void TForm1::Button1Click(QObject *)
{
    QString statement = composeAppServerStatement(Edit1->text(), Edit2->text());
    if (RadioButton2->isChecked())
        statement = TrimBlanks(memoText(Memo6));
    ClientDataSet1.Close();
    ClientDataSet1.CommandText = statement;
    // The late reply of a call stopped waiting for goes to that call alone.
    startCall([this, statement] { Memo2->setEntries({statement}); },
              [this] {
                  return WaitingCall::Channel{DCOMConnection1.waitingFor(), ClientDataSet1.preparedExecution(), {},
                                              tr(stoppedAppServer), {}};
              },
              {});
}

void TForm1::Button2Click(QObject *)
{
    const QString statement = composeDirectStatement(Edit1->text(), Edit2->text());
    ADOQuery1.Close();
    ADOQuery1.setSQLText(statement);
    startCall([this, statement] { Memo1->setEntries({statement, QuoteLiteral(statement)}); },
              [this] {
                  TADOQuery::Execution execution = ADOQuery1.preparedExecution();
                  return WaitingCall::Channel{tr("the database"), [execution] { return execution().warnings; },
                                              ADOQuery1.canceller(), tr(stoppedDirect), ADOQuery1.waitNoticeSetter()};
              },
              [this] { ADOQuery1.dropConnection(); });
}

int TForm1::callsRunning()
{
    return running;
}

void TForm1::click(void (TForm1::*handler)(QObject *), QObject *sender)
{
    if (callRunning())
        return;
    runGuarded([&] { (this->*handler)(sender); });
}

void TForm1::startCall(const std::function<void()> &log, const std::function<WaitingCall::Channel()> &prepare,
                       std::function<void()> whenLeftUnseen)
{
    WaitingCall::Channel channel;
    try {
        channel = prepare();
    } catch (...) {
        log();
        throw;
    }
    m_call = new WaitingCall(this, std::move(channel));
    ++running;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    connect(m_call, &WaitingCall::leftUnseen, this, [whenLeftUnseen] {
        if (whenLeftUnseen)
            whenLeftUnseen();
    });
    connect(m_call, &WaitingCall::ended, this, &TForm1::callEnded);
    m_call->start(log);
}

void TForm1::callEnded(const CallEnding &ending)
{
    m_call->deleteLater();
    m_call = nullptr;
    --running;
    QGuiApplication::restoreOverrideCursor();
    if (!ending.succeeded)
        showErrorBox(ending.message, ending.explanation);
    else if (!ending.warnings.isEmpty())
        showDatabaseWarnings(ending.warnings);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_call) {
        // No box for a window that goes: the call is stopped and left to end unseen.
        disconnect(m_call, &WaitingCall::ended, this, &TForm1::callEnded);
        m_call->stopWaiting();
        m_call->leaveUnseen();
        m_call->deleteLater();
        m_call = nullptr;
        --running;
        QGuiApplication::restoreOverrideCursor();
    }
    event->accept();
}

void TForm1::keepCheckedRadioButtonTheTabStop()
{
    // Tab enters a group of radio buttons at its checked member only.
    const auto update = [this] {
        for (QRadioButton *radio : {RadioButton1, RadioButton2})
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    connect(RadioButton1, &QRadioButton::toggled, this, update);
    update();
}
