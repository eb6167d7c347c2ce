#include "errorbox.h"
#include "errordisplay.h"
#include "secondservers.h"
#include "testdatabase.h"
#include "testserver.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include <chrono>
#include <thread>

// "ClientDataSet  ADD" in the real window against the second server where it breaks the
// interface page's rules as a third-party server might: what the user sees, and what
// reached the database.
class tst_WindowBrokenServer : public QObject
{
    Q_OBJECT

private slots:
    void showsTheErrorsNameWhereItHasNoMessage_data();
    void showsTheErrorsNameWhereItHasNoMessage();
    void refusesAReplyOfAnotherSignature_data();
    void refusesAReplyOfAnotherSignature();
    void sendsEmptyParametersWhateverTheReplyHeld();
    void losesTheCallThatStartedAServerWhichClaimedItsNamesFirst();
    void waitsOutTheActivationOfAServerWithoutTheClassName();
    void ignoresAClickMadeWhileTheAnswerIsLate();
    void stoppedWaitingTheLateReplyAnswersNoLaterCall();
};

namespace {

// Sets the part number and clicks "ClientDataSet  ADD"; the error box's text, empty when none showed.
QString addPart(TForm1 &form, const QString &number)
{
    form.Edit1->setText(number);
    const ErrorBox box = clickAndReadErrorBox(form.Button1);
    return box.shown ? box.text : QString();
}

// The calls the server logged, one object each, in the order they arrived.
QList<QJsonObject> loggedCalls(const QString &callLog)
{
    QFile file(callLog);
    QList<QJsonObject> calls;
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            calls << QJsonDocument::fromJson(line).object();
    }
    return calls;
}

// A click as the window system would queue it: press and release at a point of the button.
struct QueuedClick
{
    QWidget *button;
    QPoint local;
    QPoint global;
    const QPointingDevice *mouse;

    explicit QueuedClick(QWidget *target)
        : button(target), local(target->rect().center()), global(target->mapToGlobal(local)),
          mouse(QPointingDevice::primaryPointingDevice())
    {
    }
    // May be called from any thread: posting is thread-safe.
    void post() const
    {
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier, mouse));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier, mouse));
    }
};

} // namespace

// The second server with one behaviour, on a fresh SQLite database, and the window
// pointed at its identity; its call log starts empty.
#define START_CASE(behaviour, db, server, form)                                                                     \
    TestDatabase db(QStringLiteral("sqlite"));                                                                      \
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));                                               \
    const SecondServer second = secondServer(behaviour);                                                            \
    QVERIFY2(!second.callLog.isEmpty(), qPrintable(QStringLiteral("no second server behaves as ") + (behaviour)));  \
    TestServer server(second.identity);                                                                             \
    QVERIFY(server.configure(db.connectionString()));                                                              \
    QFile::remove(second.callLog);                                                                                  \
    TForm1 form;                                                                                                    \
    form.DCOMConnection1.ServerGUID = second.identity.classId;                                                      \
    form.DCOMConnection1.ServerName = second.identity.progId;                                                       \
    form.show();                                                                                                    \
    QVERIFY(QTest::qWaitForWindowExposed(&form))

void tst_WindowBrokenServer::showsTheErrorsNameWhereItHasNoMessage_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::newRow("no-arguments") << QStringLiteral("error-no-body");
    QTest::newRow("integer-argument") << QStringLiteral("error-integer");
    QTest::newRow("empty-string") << QStringLiteral("error-empty-message");
}

void tst_WindowBrokenServer::showsTheErrorsNameWhereItHasNoMessage()
{
    QFETCH(QString, behaviour);
    START_CASE(behaviour, db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), withFullStop(secondServerErrorName()));
    QCOMPARE(form.Memo2->toPlainText(), form.ClientDataSet1.CommandText + QLatin1Char('\n'));
    QCOMPARE(db.partNumbers(), QStringList());
}

void tst_WindowBrokenServer::refusesAReplyOfAnotherSignature_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("shown");

    const QString wrong = QStringLiteral("Unexpected reply signature: got \"%1\", expected \"avav\"");
    QTest::newRow("string") << QStringLiteral("reply-s") << wrong.arg(QLatin1String("s"));
    QTest::newRow("nothing") << QStringLiteral("reply-none") << wrong.arg(QString());
    QTest::newRow("two-integers") << QStringLiteral("reply-ii") << wrong.arg(QLatin1String("ii"));
    QTest::newRow("one-array") << QStringLiteral("reply-av") << wrong.arg(QLatin1String("av"));
    QTest::newRow("three-arrays-accepted") << QStringLiteral("reply-avavav") << QString();
}

// The server ran the statement before it replied: the row is stored whatever the box says.
void tst_WindowBrokenServer::refusesAReplyOfAnotherSignature()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, shown);
    START_CASE(behaviour, db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), shown);
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

// A reply whose arrays hold values is accepted, and none of them goes back with the next call.
void tst_WindowBrokenServer::sendsEmptyParametersWhateverTheReplyHeld()
{
    START_CASE(QStringLiteral("reply-filled"), db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    QCOMPARE(addPart(form, QStringLiteral("P0003")), QString());
    QCOMPARE(db.partNumbers(), QStringList({QStringLiteral("P0002"), QStringLiteral("P0003")}));
    const QList<QJsonObject> calls = loggedCalls(second.callLog);
    QCOMPARE(calls.size(), 2);
    for (const QJsonObject &call : calls) {
        QCOMPARE(call.value(QLatin1String("params")).toInt(-1), 0);
        QCOMPARE(call.value(QLatin1String("owner_data")).toInt(-1), 0);
    }
}

// The bus routes the activating call as soon as the names are owned; the object is not
// there yet, so libdbus answers for the server. The next click finds it.
void tst_WindowBrokenServer::losesTheCallThatStartedAServerWhichClaimedItsNamesFirst()
{
    START_CASE(QStringLiteral("names-first"), db, server, form);
    QCOMPARE(addPart(form, QStringLiteral("P0002")),
             QStringLiteral("Method \"Execute\" with signature \"ssavav\" on interface \"org.testtool.IAppServer\" "
                            "doesn't exist\n"));
    const uint firstServer = server.ownerPid();
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    QCOMPARE(server.ownerPid(), firstServer);
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

// Started for the class name, the server claims only the program identifier's: the bus
// waits for the class name until its activation timeout (shortened in the suite's bus),
// then ends the process it started.
void tst_WindowBrokenServer::waitsOutTheActivationOfAServerWithoutTheClassName()
{
    START_CASE(QStringLiteral("prog-name-only"), db, server, form);
    // The bus's words, then the tool's, which name the bus name never taken.
    const QString box = addPart(form, QStringLiteral("P0002"));
    const QString said = QStringLiteral("Failed to activate service '%1': timed out (service_start_timeout=%2ms)")
                             .arg(server.classBusName())
                             .arg(TESTTOOL_TEST_ACTIVATION_TIMEOUT_MS);
    QVERIFY2(box.startsWith(said + QLatin1String("\n\nFailed: the bus, starting the application server, at the layer: "
                                                  "activation.\nTo change: ")),
             qPrintable(box));
    QVERIFY2(box.endsWith(QStringLiteral("never took the bus name %1.").arg(server.classBusName())), qPrintable(box));
    QCOMPARE(db.partNumbers(), QStringList());
    QTRY_COMPARE(TestServer::ownerPid(server.progBusName()), 0u);

    // Without a class identifier the window calls the program identifier's name, which works.
    form.DCOMConnection1.ServerGUID.clear();
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

// A click made while the window waits starts no second call, and is not kept for later,
// though this server would take both at once.
void tst_WindowBrokenServer::ignoresAClickMadeWhileTheAnswerIsLate()
{
    START_CASE(QStringLiteral("slow"), db, server, form);
    const QueuedClick click(form.Button1);
    std::thread impatientUser([&] {
        const QDeadlineTimer deadline(30000);
        while (loggedCalls(second.callLog).isEmpty() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        click.post();
    });
    const QString first = addPart(form, QStringLiteral("P0002"));
    impatientUser.join();
    QCOMPARE(first, QString());
    QCOMPARE(loggedCalls(second.callLog).size(), 1);

    // Nothing follows: no second call, no box.
    const ErrorBox later = waitAndReadErrorBox(2000);
    QVERIFY2(!later.shown, qPrintable(later.text));
    QCOMPARE(loggedCalls(second.callLog).size(), 1);
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("P0002")});
}

// The first call's reply comes late and is a failure (a duplicate part number); stopped
// waiting for, it is shown as the answer to nothing: the next call gets its own reply.
void tst_WindowBrokenServer::stoppedWaitingTheLateReplyAnswersNoLaterCall()
{
    START_CASE(QStringLiteral("late-first"), db, server, form);
    QCOMPARE(db.exec(QStringLiteral("insert into TEST_P (PNUMBER, PNAME) values ('P0001', 'there')")), QString());
    form.Edit1->setText(QStringLiteral("P0001"));
    const ErrorBox stopped = runAndReadErrorBox([&] {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.callRunning());
        QPushButton *stop = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QPushButton *button : form.findChildren<QPushButton *>())
                stop = button->text() == QLatin1String("Stop waiting") && button->isVisible() ? button : stop;
            return stop != nullptr;
        }, 3000));
        QVERIFY(stop->window()->findChild<QLabel *>()->text().startsWith(QLatin1String("Waiting for the application server")));
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    QVERIFY(stopped.shown);
    QCOMPARE(stopped.text, QStringLiteral("Stopped waiting for the application server. It cannot take the statement "
                                          "back: the server may still run it."));
    QVERIFY(!form.callRunning());

    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());
    QCOMPARE(db.partNumbers(), (QStringList{QStringLiteral("P0001"), QStringLiteral("P0002")}));
    // The first reply arrives meanwhile and reaches no box.
    const ErrorBox late = waitAndReadErrorBox(5000);
    QVERIFY2(!late.shown, qPrintable(late.text));
    QCOMPARE(loggedCalls(second.callLog).size(), 2);
}

TESTTOOL_WINDOW_TEST_MAIN(tst_WindowBrokenServer)
#include "tst_windowbrokenserver.moc"
