#include "composition.h"
#include "errorbox.h"
#include "errordisplay.h"
#include "testdatabase.h"
#include "testservers.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

// Hostile part numbers and names typed into the real window and sent by both buttons:
// the database stores exactly what was typed, or refuses it in its own words.
class tst_BadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedAsTypedOrRefused_data();
    void storedAsTypedOrRefused();
};

namespace {

using Row = std::pair<QString, QString>;

const Row sentinel{QStringLiteral("SENTINEL"), QStringLiteral("kept")};
const QStringList channels{QStringLiteral("appserver"), QStringLiteral("direct")};

// Both paths would cut a statement at a NUL, so the window refuses it itself.
QString nulRefusal(const QString &channel)
{
    return channel == QLatin1String("direct")
        ? QStringLiteral("The statement holds a NUL character (code 0), at which the ODBC driver would cut it; "
                         "nothing was sent.")
        : QStringLiteral("The statement holds a NUL character (code 0), which a D-Bus string cannot carry; "
                         "nothing was sent.");
}

QString refusalFor(const QString &channel, const QString &partNumber, const QString &partName)
{
    const QChar nul(u'\0');
    return partNumber.contains(nul) || partName.contains(nul) ? nulRefusal(channel) : QString();
}

QString chars(std::initializer_list<char32_t> codes)
{
    QString text;
    for (const char32_t code : codes)
        text += QString::fromUcs4(&code, 1);
    return text;
}

struct BadInput
{
    const char *name;
    QString partNumber;
    QString partName;
};

QList<BadInput> chineseInputs()
{
    return {{"chinese", QStringLiteral("鋼管-01"), QStringLiteral("白碳鋼鋼管 6.1M 1\"")},
            {"chinese-rare-characters", QStringLiteral("龜"), QStringLiteral("臺灣 繁體 鑫 龘")}};
}

QList<BadInput> badInputs()
{
    const QString nul = chars({U'P', 0, U'1'});
    QList<BadInput> inputs{
        {"empty", QString(), QString()},
        {"blanks-only", QStringLiteral("   "), QStringLiteral(" ")},
        {"control-characters-only", chars({1, 2, 27, 31, 127}), chars({7, 8, 11, 12})},
        {"apostrophes", QStringLiteral("O'Neil"), QStringLiteral("2' elbow")},
        {"apostrophe-runs", QStringLiteral("''''"), QStringLiteral("a'''b''")},
        {"double-quotes", QStringLiteral("\"P\""), QStringLiteral("1\" \"\"")},
        {"backslashes", QStringLiteral("\\"), QStringLiteral("C:\\new\\table\\'")},
        {"nul-inside", nul, chars({U'a', 0, U'b'})},
        {"lone-cr", QStringLiteral("P\r1"), QStringLiteral("a\rb")},
        {"lone-lf", QStringLiteral("P\n1"), QStringLiteral("a\nb")},
        {"tabs", QStringLiteral("\tP\t1"), QStringLiteral("a\t\tb\t")},
        {"name-100-kb", QStringLiteral("P-100K"), QString(100 * 1024, QLatin1Char('n'))},
        {"name-10-mb", QStringLiteral("P-10M"), QString(10 * 1024 * 1024, QLatin1Char('m'))},
        {"outside-basic-plane", chars({0x1D11E}), chars({0x1F600, 0x1F004, U' ', 0x20000, 0x2A6D6})},
        {"right-to-left", QStringLiteral("שלום"), chars({0x202E}) + QStringLiteral("مرحبا 123")},
        {"second-statement", QStringLiteral("1'); drop table REQUIRE; --"), QStringLiteral("x'); delete from test_P; --")},
        {"second-statement-after-backslash", QStringLiteral("\\'); drop table REQUIRE; --"),
         QStringLiteral("\\'); delete from test_P; --")},
    };
    return inputs + chineseInputs();
}

// Where two texts part, so that a 10 MB mismatch reads as one line.
QString difference(const QString &held, const QString &typed)
{
    const auto [at, _] = std::mismatch(held.cbegin(), held.cend(), typed.cbegin(), typed.cend());
    return QStringLiteral("%1 characters held, %2 typed; they part at %3")
        .arg(held.size())
        .arg(typed.size())
        .arg(at - held.cbegin());
}

// How many rows hold exactly these values. The database compares (binary collation in
// SQLite, C collation in PostgreSQL): reading 10 MB back through sqliteodbc takes minutes.
int rowsHolding(const TestDatabase &db, const Row &row)
{
    QSqlQuery query(db.reader());
    query.prepare(QStringLiteral("select count(*) from TEST_P where PNUMBER = ? and PNAME = ?"));
    // A null QString would bind as NULL, which equals nothing; the empty text was typed.
    for (const QString &value : {row.first, row.second})
        query.addBindValue(value.isNull() ? QStringLiteral("") : value);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

int rowCount(const TestDatabase &db)
{
    QSqlQuery query(db.reader());
    return query.exec(QStringLiteral("select count(*) from TEST_P")) && query.next() ? query.value(0).toInt() : -1;
}

void expectStoredAsTyped(const TestDatabase &db, const Row &typed)
{
    QCOMPARE(rowCount(db), 2);
    QCOMPARE(rowsHolding(db, sentinel), 1);
    QCOMPARE(rowsHolding(db, typed), 1);
}

// The judge: the same statement, run by the fixture's own connection, fails in the
// same words that the box showed.
void expectRefusedInTheDatabasesWords(const TestDatabase &db, const QString &statement, const QString &box)
{
    QSqlQuery judge(db.reader());
    QVERIFY2(!judge.exec(statement), qPrintable(QStringLiteral("the database takes what the box refused: ") + box));
    QCOMPARE(box, withFullStop(databaseMessage(judge.lastError(), db.connectionString())));
    QCOMPARE(rowCount(db), 1);
    QCOMPARE(rowsHolding(db, sentinel), 1);
}

} // namespace

void tst_BadInput::storedAsTypedOrRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<QString>("partName");
    // The window's own refusal, where it must refuse; empty where the database decides.
    QTest::addColumn<QString>("refusal");
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const QString &channel : channels) {
            for (const BadInput &input : badInputs())
                QTest::addRow("%s-%s-%s", kind, qPrintable(channel), input.name)
                    << QString::fromLatin1(kind) << channel << input.partNumber << input.partName
                    << refusalFor(channel, input.partNumber, input.partName);
        }
    }
    const QString euctw = QStringLiteral("postgresql-euctw");
    const QList<BadInput> beyondEucTw{{"emoji", QStringLiteral("E-1"), chars({U'鋼', 0x1F600})},
                                      {"latin-accent", QStringLiteral("E-2"), QStringLiteral("鋼管 café")},
                                      {"outside-basic-plane", QStringLiteral("E-3"), chars({0x20000})}};
    for (const QString &channel : channels) {
        for (const BadInput &input : chineseInputs() + beyondEucTw)
            QTest::addRow("%s-%s-%s", qPrintable(euctw), qPrintable(channel), input.name)
                << euctw << channel << input.partNumber << input.partName << QString();
    }
}

void tst_BadInput::storedAsTypedOrRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, channel);
    QFETCH(QString, partNumber);
    QFETCH(QString, partName);
    QFETCH(QString, refusal);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(QStringLiteral("insert into TEST_P (PNUMBER, PNAME) values ('SENTINEL', 'kept')")), QString());
    const QStringList tables = db.reader().tables();
    TestServer server(referenceServer());
    QVERIFY(server.configure(db.connectionString()));
    TForm1 form;
    form.ADOQuery1.ConnectionString = db.connectionString();
    form.Edit1->setText(partNumber);
    form.Edit2->setText(partName);
    // The edits themselves must hold all that was typed, however long.
    QVERIFY2(form.Edit1->text() == partNumber, qPrintable(difference(form.Edit1->text(), partNumber)));
    QVERIFY2(form.Edit2->text() == partName, qPrintable(difference(form.Edit2->text(), partName)));
    const bool direct = channel == QLatin1String("direct");

    const ErrorBox box = clickAndReadErrorBox(direct ? form.Button2 : form.Button1);

    QCOMPARE(db.reader().tables(), tables);
    QCOMPARE(db.column(QStringLiteral("REQUIRE"), QStringLiteral("RENUMBER"), QStringLiteral("RENUMBER")), QStringList());
    if (!refusal.isEmpty()) {
        QCOMPARE(box.text, refusal);
        QCOMPARE(rowCount(db), 1);
        return;
    }
    if (!box.shown) {
        expectStoredAsTyped(db, {partNumber, partName});
        return;
    }
    const QString statement = direct ? composeDirectStatement(partNumber, partName)
                                     : composeAppServerStatement(partNumber, partName);
    expectRefusedInTheDatabasesWords(db, statement, box.text);
}

TESTTOOL_WINDOW_TEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
