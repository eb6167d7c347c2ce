#include "composition.h"
#include "databasekinds.h"
#include "errorbox.h"
#include "errordisplay.h"
#include "testdatabase.h"
#include "testservers.h"
#include "tform1.h"
#include "windowtestmain.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

// Hostile part numbers and names typed into the real window and sent by both buttons: each
// row says what must come of it, stored exactly as typed or refused with which message.
class tst_BadInput : public QObject
{
    Q_OBJECT

private slots:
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

const QString halfACharacter = QStringLiteral("The text holds U+D800, half of a character (an unpaired surrogate), "
                                              "which no character encoding can carry; nothing was sent.");

QString chars(std::initializer_list<char32_t> codes)
{
    QString text;
    for (const char32_t code : codes)
        text += QString::fromUcs4(&code, 1);
    return text;
}

// What must come of an input: stored as typed, refused by the window before anything is
// sent (with this whole message), or refused by the database (with these words in it).
struct Outcome
{
    enum By { Stored, Window, Database } by = Stored;
    QString words;
};

const Outcome stored;

Outcome window(const QString &message)
{
    return {Outcome::Window, message};
}

Outcome database(const QString &words)
{
    return {Outcome::Database, words};
}

// An input and what must come of it on each kind of database: the same everywhere, but
// where byKind names the kind.
struct BadInput
{
    const char *name;
    QString partNumber;
    QString partName;
    Outcome everywhere = stored;
    QHash<QString, Outcome> byKind = {};

    Outcome on(const QString &kind) const { return byKind.value(kind, everywhere); }
};

QList<BadInput> chineseInputs()
{
    return {{"chinese", QStringLiteral("鋼管-01"), QStringLiteral("白碳鋼鋼管 6.1M 1\"")},
            {"chinese-rare-characters", QStringLiteral("龜"), QStringLiteral("臺灣 繁體 鑫 龘")}};
}

QList<BadInput> badInputs(const QString &channel)
{
    const QString nul = chars({U'P', 0, U'1'});
    // The embedded tables enforce varchar(50) as the target does.
    const QHash<QString, Outcome> tooLong{
        {QStringLiteral("sqlite"), database(QStringLiteral("CHECK constraint failed: PNAME is longer than varchar(50)"))},
        {QStringLiteral("postgresql"), database(QStringLiteral("value too long for type character varying(50)"))},
        {QStringLiteral("mariadb"), database(QStringLiteral("Data too long for column 'PNAME' at row 1"))}};
    QList<BadInput> inputs{
        {"empty", QString(), QString()},
        {"blanks-only", QStringLiteral("   "), QStringLiteral(" ")},
        {"control-characters-only", chars({1, 2, 27, 31, 127}), chars({7, 8, 11, 12})},
        {"apostrophes", QStringLiteral("O'Neil"), QStringLiteral("2' elbow")},
        {"apostrophe-runs", QStringLiteral("''''"), QStringLiteral("a'''b''")},
        {"double-quotes", QStringLiteral("\"P\""), QStringLiteral("1\" \"\"")},
        {"backslashes", QStringLiteral("\\"), QStringLiteral("C:\\new\\table\\'")},
        {"nul-inside", nul, chars({U'a', 0, U'b'}), window(nulRefusal(channel))},
        {"half-a-character", QStringLiteral("P-D800"), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         window(halfACharacter)},
        {"lone-cr", QStringLiteral("P\r1"), QStringLiteral("a\rb")},
        {"lone-lf", QStringLiteral("P\n1"), QStringLiteral("a\nb")},
        {"tabs", QStringLiteral("\tP\t1"), QStringLiteral("a\t\tb\t")},
        {"name-of-50-characters", QStringLiteral("P-50"), QString(50, QLatin1Char('n'))},
        {"name-of-51-characters", QStringLiteral("P-51"), QString(51, QLatin1Char('n')), stored, tooLong},
        {"name-100-kb", QStringLiteral("P-100K"), QString(100 * 1024, QLatin1Char('n')), stored, tooLong},
        {"name-10-mb", QStringLiteral("P-10M"), QString(10 * 1024 * 1024, QLatin1Char('m')), stored, tooLong},
        {"outside-basic-plane", chars({0x1D11E}), chars({0x1F600, 0x1F004, U' ', 0x20000, 0x2A6D6})},
        {"right-to-left", QStringLiteral("שלום"), chars({0x202E}) + QStringLiteral("مرحبا 123")},
        {"second-statement", QStringLiteral("1'); drop table REQUIRE; --"), QStringLiteral("x'); delete from test_P; --")},
        {"second-statement-after-backslash", QStringLiteral("\\'); drop table REQUIRE; --"),
         QStringLiteral("\\'); delete from test_P; --")},
        // What a database that reads backslash escapes would make of them: a tab and a line
        // feed, a NUL, a literal left open, a second row of the typist's choosing.
        {"backslash-escapes", QStringLiteral("C:\\temp\\new"), QStringLiteral("C:\\temp\\new")},
        {"backslash-zero", QStringLiteral("\\0"), QStringLiteral("\\0")},
        {"backslash-at-the-end", QStringLiteral("a\\"), QStringLiteral("a\\")},
        {"second-row-after-backslash", QStringLiteral("B-ROW"), QStringLiteral("\\'),(0x5853,0x59)#")},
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

// How many rows hold exactly these values, compared by the database itself. The hex is
// written into the query: text that QtSql binds reaches MariaDB's driver with a NUL at its end.
int rowsHolding(const TestDatabase &db, const Row &row)
{
    QSqlQuery query(db.reader());
    const auto hex = [](const QString &value) { return QString::fromLatin1(value.toUtf8().toHex()); };
    const bool ran = query.exec(QStringLiteral("select count(*) from %1 where %2 = '%3' and %4 = '%5'")
                                    .arg(db.table(QStringLiteral("TEST_P")), db.storedHex(QStringLiteral("PNUMBER")),
                                         hex(row.first), db.storedHex(QStringLiteral("PNAME")), hex(row.second)));
    return ran && query.next() ? query.value(0).toInt() : -1;
}

int rowCount(const TestDatabase &db)
{
    QSqlQuery query(db.reader());
    return query.exec(QStringLiteral("select count(*) from %1").arg(db.table(QStringLiteral("TEST_P")))) && query.next()
        ? query.value(0).toInt()
        : -1;
}

void expectStoredAsTyped(const TestDatabase &db, const Row &typed)
{
    QCOMPARE(rowCount(db), 2);
    QCOMPARE(rowsHolding(db, sentinel), 1);
    QCOMPARE(rowsHolding(db, typed), 1);
}

// Refused with the expected words, and the same statement, run by the fixture's own
// connection, fails in the very words that the box showed.
// column: the column that the tool's explanation after the database's words must name; empty
// where the database's words stand alone.
void expectRefusedInTheDatabasesWords(const TestDatabase &db, const QString &statement, const QString &box,
                                      const QString &words, const QString &column)
{
    QVERIFY2(box.contains(words), qPrintable(box.left(500)));
    QSqlQuery judge(db.reader());
    QVERIFY2(!judge.exec(statement), qPrintable(QStringLiteral("the database takes what the box refused: ") + box.left(500)));
    const QString said = withFullStop(databaseMessage(judge.lastError(), db.connectionString()));
    if (column.isEmpty()) {
        QCOMPARE(box, said);
    } else {
        QVERIFY2(box.startsWith(said + QLatin1String("\n\n")), qPrintable(box.left(500)));
        QVERIFY2(box.mid(said.size()).contains(QStringLiteral("Column %1 ").arg(column)), qPrintable(box.right(500)));
    }
    QCOMPARE(rowCount(db), 1);
    QCOMPARE(rowsHolding(db, sentinel), 1);
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

void tst_BadInput::storedAsTypedOrRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<QString>("partName");
    QTest::addColumn<Outcome>("outcome");
    for (const QString &kind : testDatabaseKinds()) {
        for (const QString &channel : channels) {
            for (const BadInput &input : badInputs(channel))
                QTest::addRow("%s-%s-%s", qPrintable(kind), qPrintable(channel), input.name)
                    << kind << channel << input.partNumber << input.partName << input.on(kind);
        }
    }
    // A database in a Big5-like encoding holds Traditional Chinese, and refuses the rest.
    const QString euctw = QStringLiteral("postgresql-euctw");
    const Outcome noEquivalent = database(QStringLiteral("has no equivalent in encoding \"EUC_TW\""));
    const QHash<QString, Outcome> refusedByEucTw{{euctw, noEquivalent}};
    const QList<BadInput> beyondEucTw{{"emoji", QStringLiteral("E-1"), chars({U'鋼', 0x1F600}), stored, refusedByEucTw},
                                      {"latin-accent", QStringLiteral("E-2"), QStringLiteral("鋼管 café"), stored, refusedByEucTw},
                                      {"outside-basic-plane", QStringLiteral("E-3"), chars({0x20000}), stored, refusedByEucTw}};
    for (const QString &channel : channels) {
        for (const BadInput &input : chineseInputs() + beyondEucTw)
            QTest::addRow("%s-%s-%s", qPrintable(euctw), qPrintable(channel), input.name)
                << euctw << channel << input.partNumber << input.partName << input.on(euctw);
    }
}

void tst_BadInput::storedAsTypedOrRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, channel);
    QFETCH(QString, partNumber);
    QFETCH(QString, partName);
    QFETCH(Outcome, outcome);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(QStringLiteral("insert into %1 (PNUMBER, PNAME) values ('SENTINEL', 'kept')")
                         .arg(db.table(QStringLiteral("TEST_P")))),
             QString());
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
    switch (outcome.by) {
    case Outcome::Stored:
        QVERIFY2(!box.shown, qPrintable(box.text.left(500)));
        expectStoredAsTyped(db, {partNumber, partName});
        break;
    case Outcome::Window:
        QCOMPARE(box.text, outcome.words);
        QCOMPARE(rowCount(db), 1);
        break;
    case Outcome::Database:
        expectRefusedInTheDatabasesWords(db,
                                         direct ? composeDirectStatement(partNumber, partName)
                                                : composeAppServerStatement(partNumber, partName),
                                         box.text, outcome.words,
                                         // Too long for the explanation's own reading of the statement.
                                         partName.size() > 1000 ? QString()
                                         : kind == QLatin1String("postgresql") ? QStringLiteral("pname")
                                             : kind == QLatin1String("mariadb") ? QStringLiteral("PNAME")
                                                                                : QString());
        break;
    }
}

TESTTOOL_WINDOW_TEST_MAIN(tst_BadInput)
#include "tst_badinput.moc"
