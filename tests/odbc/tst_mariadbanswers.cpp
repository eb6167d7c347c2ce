#include "odbcconnection.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTest>

// On MariaDB the layer asks for an insert's warnings within the insert's own exchange. What
// it reports must be what the statement alone gets: the same count of rows, the same
// warnings, the same refusal word for word; and a text that is more than one plain
// statement runs as the driver runs it alone, never as a block that would run all its parts.
class tst_MariaDbAnswers : public QObject
{
    Q_OBJECT

private slots:
    void asTheStatementAlone_data();
    void asTheStatementAlone();
    void moreThanOneStatementStaysRefused_data();
    void moreThanOneStatementStaysRefused();
};

namespace {

const QString tooLong(51, QLatin1Char('n'));

QString insertOf(const QString &values)
{
    return QStringLiteral("insert into test_P (pnumber,pname) values ") + values;
}

} // namespace

void tst_MariaDbAnswers::asTheStatementAlone_data()
{
    QTest::addColumn<QString>("kind");
    // %1 stands for who runs it: the judge ("J") runs the statement too, on rows of its own.
    QTest::addColumn<QString>("statement");
    // -1: refused.
    QTest::addColumn<qint64>("rows");

    const QString nonstrict = QStringLiteral("mariadb-latin1-nonstrict");
    QTest::newRow("one-row") << QStringLiteral("mariadb") << insertOf(QStringLiteral("('%1-1', 'C:\\temp\\new')"))
                             << qint64(1);
    QTest::newRow("three-rows-two-cut")
        << nonstrict
        << insertOf(QStringLiteral("('%1-1', '%2'), ('%1-2', 'fits'), ('%1-3', '%2')").arg(QStringLiteral("%1"), tooLong))
        << qint64(3);
    QTest::newRow("outside-latin1") << nonstrict << insertOf(QStringLiteral("('%1-1', '鋼管')")) << qint64(1);
    QTest::newRow("none-selected") << nonstrict
                                   << QStringLiteral("insert into test_P (pnumber,pname) select pnumber, pname "
                                                     "from test_P where pnumber = '%1-none'")
                                   << qint64(0);
    // Its rows would come before the warnings': asked for after it.
    QTest::newRow("returning") << nonstrict
                               << insertOf(QStringLiteral("('%1-1', '%2'), ('%1-2', 'fits') returning pnumber")
                                               .arg(QStringLiteral("%1"), tooLong))
                               << qint64(2);
    // Not an insert: its warnings are asked for after it.
    QTest::newRow("update-cut") << nonstrict
                                << QStringLiteral("update test_P set pname = '%2' where pnumber = 'K%1'")
                                       .arg(QStringLiteral("%1"), tooLong)
                                << qint64(1);
    QTest::newRow("syntax-error") << QStringLiteral("mariadb") << insertOf(QStringLiteral("('%1-1', 'x') valuez"))
                                  << qint64(-1);
    QTest::newRow("syntax-error-on-line-3") << QStringLiteral("mariadb")
                                            << insertOf(QStringLiteral("\n('%1-1', 'x'),\n('%1-2', 'y'))")) << qint64(-1);
    QTest::newRow("too-long-strict") << QStringLiteral("mariadb")
                                     << insertOf(QStringLiteral("('%1-1', '%2')").arg(QStringLiteral("%1"), tooLong))
                                     << qint64(-1);
    QTest::newRow("no-such-column") << QStringLiteral("mariadb")
                                    << QStringLiteral("insert into test_P (pnumber,pnme) values ('%1-1', 'x')")
                                    << qint64(-1);
}

void tst_MariaDbAnswers::asTheStatementAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    QFETCH(qint64, rows);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(insertOf(QStringLiteral("('KJ', 'kept'), ('KM', 'kept')"))), QString());
    odbc::Connection connection;
    connection.setConnectionString(db.connectionString());
    const QString judges = statement.arg(QLatin1Char('J')), mine = statement.arg(QLatin1Char('M'));

    if (rows == -1) {
        // The judge: the fixture's own connection, which sends the statement as it is.
        QSqlQuery judge(db.reader());
        QVERIFY(!judge.exec(judges));
        try {
            connection.execute(mine);
            QFAIL("the statement ran");
        } catch (const odbc::Error &error) {
            QCOMPARE(error.message(), databaseMessage(judge.lastError(), db.connectionString()));
        }
        QCOMPARE(db.partNumbers(), (QStringList{QStringLiteral("KJ"), QStringLiteral("KM")}));
        return;
    }
    const QStringList judgeWarnings = db.serverWarnings(judges);
    QCOMPARE(connection.execute(mine), rows);
    QCOMPARE(connection.warnings(), judgeWarnings);
    // Each row where the database changed a value says so.
    QCOMPARE(judgeWarnings.isEmpty(), kind == QLatin1String("mariadb") || rows == 0);
}

void tst_MariaDbAnswers::moreThanOneStatementStaysRefused_data()
{
    QTest::addColumn<QString>("statement");
    const QString deleteAll = QStringLiteral("delete from test_P");
    QTest::newRow("semicolon") << insertOf(QStringLiteral("('A', 'x'); ")) + deleteAll;
    QTest::newRow("semicolon-after-doubled-quote") << insertOf(QStringLiteral("('A', 'it''s'); ")) + deleteAll;
    // The session reads a backslash as a character: the literal ends at the second quote.
    QTest::newRow("semicolon-after-backslash") << insertOf(QStringLiteral("('A', 'C:\\'); ")) + deleteAll
            + QStringLiteral("; select ('')");
    QTest::newRow("executable-comment") << insertOf(QStringLiteral("('A', 'x') /*!; ")) + deleteAll
            + QStringLiteral(" */");
    QTest::newRow("line-comment") << insertOf(QStringLiteral("('A', 'x') -- \n; ")) + deleteAll;
    QTest::newRow("hash-comment") << insertOf(QStringLiteral("('A', 'x') #\n; ")) + deleteAll;
}

void tst_MariaDbAnswers::moreThanOneStatementStaysRefused()
{
    QFETCH(QString, statement);
    TestDatabase db(QStringLiteral("mariadb"));
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QCOMPARE(db.exec(insertOf(QStringLiteral("('K', 'kept')"))), QString());
    odbc::Connection connection;
    connection.setConnectionString(db.connectionString());
    QVERIFY_THROWS_EXCEPTION(odbc::Error, connection.execute(statement));
    QCOMPARE(db.partNumbers(), QStringList{QStringLiteral("K")});
}

QTEST_GUILESS_MAIN(tst_MariaDbAnswers)
#include "tst_mariadbanswers.moc"
