#include "databasekinds.h"
#include "odbcconnection.h"
#include "testdatabase.h"

#include <QTest>

// Rows read back through the layer, as the command-line check reads what was stored: every
// value whole and every character as the database holds it, on every test database and on
// a narrow driver too, however the driver hands the value over in pieces.
class tst_ConnectionQuery : public QObject
{
    Q_OBJECT

private slots:
    void valuesWhole_data();
    void valuesWhole();
};

void tst_ConnectionQuery::valuesWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("driver"); // in place of PostgreSQL's Unicode driver
    QTest::addColumn<QString>("value");
    const QString astral = QStringLiteral("𠀋😀");
    // The layer reads 1023 UTF-16 units or 2047 bytes at a time: values that end a piece
    // inside a surrogate pair or inside a character's UTF-8 bytes, and values of many pieces.
    const QStringList values{
        QStringLiteral("鋼管  1\"'\\") + astral,
        QString(1022, QLatin1Char('a')) + astral,
        QString(2046, QLatin1Char('b')) + QStringLiteral("鋼管"),
        QStringLiteral("管").repeated(3000) + astral.repeated(700),
        // An empty text, which must not read as the NULL of the next row.
        QStringLiteral(""),
    };
    const QList<std::pair<QString, QString>> databases{{QStringLiteral("sqlite"), QString()},
                                                       {QStringLiteral("postgresql"), QString()},
                                                       {QStringLiteral("postgresql"), QStringLiteral("PostgreSQL ANSI")},
                                                       {QStringLiteral("mariadb"), QString()}};
    for (const auto &[kind, driver] : databases) {
        for (qsizetype i = 0; i < values.size(); ++i)
            QTest::addRow("%s%s-%lld", qPrintable(kind), driver.isEmpty() ? "" : "-ansi", qint64(i))
                << kind << driver << values.at(i);
    }
}

void tst_ConnectionQuery::valuesWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, driver);
    QFETCH(QString, value);
    TestDatabase db(kind);
    QVERIFY2(db.setupError().isEmpty(), qPrintable(db.setupError()));
    QString connectionString = db.connectionString();
    if (!driver.isEmpty())
        connectionString.replace(QLatin1String("PostgreSQL Unicode"), driver);
    // The column of a table of the test's own, wide enough for every value.
    const QString type = kind == QLatin1String("mariadb") ? QStringLiteral("longtext character set utf8mb4")
                                                          : QStringLiteral("text");
    QCOMPARE(db.exec(QStringLiteral("create table wide_values (n integer, v %1)").arg(type)), QString());
    odbc::Connection connection;
    connection.setConnectionString(connectionString);
    QString literal = value;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    QCOMPARE(connection.execute(QStringLiteral("insert into wide_values values (1, '%1'), (2, null)").arg(literal)), 2);

    const QList<QStringList> rows = connection.query(QStringLiteral("select n, v from wide_values order by n"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(0), QStringLiteral("1"));
    QCOMPARE(rows.at(0).value(1).size(), value.size());
    QCOMPARE(rows.at(0).value(1), value);
    QVERIFY(!rows.at(0).value(1).isNull());
    QVERIFY(rows.at(1).value(1).isNull());
}

QTEST_GUILESS_MAIN(tst_ConnectionQuery)
#include "tst_connectionquery.moc"
