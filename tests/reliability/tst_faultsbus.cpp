#include "errorbox.h"
#include "errordisplay.h"
#include "privatebus.h"
#include "startup.h"
#include "testdatabase.h"
#include "testservers.h"
#include "tform1.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

// "ClientDataSet  ADD" when the bus itself goes away and comes back: the whole process
// talks to a bus of this test's own, never to the suite's.
class tst_FaultsBus : public QObject
{
    Q_OBJECT

public:
    explicit tst_FaultsBus(PrivateBus *bus) : m_bus(bus) {}

private Q_SLOTS:
    void clickAfterTheBusCameBackWorks();

private:
    PrivateBus *m_bus;
};

namespace {

QString addPart(TForm1 &form, const QString &number)
{
    form.Edit1->setText(number);
    const ErrorBox box = clickAndReadErrorBox(form.Button1);
    return box.shown ? box.text : QString();
}

} // namespace

void tst_FaultsBus::clickAfterTheBusCameBackWorks()
{
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    TestServer server(referenceServer());
    // Servers orphaned by the killed bus leave on their own soon.
    QVERIFY(server.configure(db.connectionString(), 2));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(addPart(form, QStringLiteral("P0002")), QString());

    m_bus->kill();
    QVERIFY(QTest::qWaitFor([] { return !QDBusConnection::sessionBus().isConnected(); }, 30000));
    const QString busGone = m_bus->connectError();
    QVERIFY(!busGone.isEmpty());
    // The first click finds the channel's connection lost; the second fails to make one.
    QCOMPARE(addPart(form, QStringLiteral("P0003")), withFullStop(busGone));
    QCOMPARE(addPart(form, QStringLiteral("P0003")), withFullStop(busGone));

    QString error;
    QVERIFY2(m_bus->start(&error), qPrintable(error));
    QCOMPARE(addPart(form, QStringLiteral("P0003")), QString());
    QCOMPARE(db.column(QStringLiteral("TEST_P"), QStringLiteral("PNUMBER"), QStringLiteral("PNUMBER")),
             QStringList({QStringLiteral("P0002"), QStringLiteral("P0003")}));
}

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary directory: %s", qPrintable(dir.errorString()));
    const QString socket = dir.filePath(QStringLiteral("bus"));
    // Set before anything connects: every bus connection of the process, the channel's
    // included, and every server this bus starts, then use the test's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + socket.toLocal8Bit());
    QApplication app(argc, argv);
    PrivateBus bus(socket);
    QString error;
    if (!bus.start(&error))
        qFatal("cannot start the test's bus: %s", qPrintable(error));
    setUpApplication();
    tst_FaultsBus test(&bus);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faultsbus.moc"
