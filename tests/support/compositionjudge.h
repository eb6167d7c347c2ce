#pragma once

#include <QString>

// Which of the two TEST_P inserts is judged.
enum class Composition { AppServer, Direct };

struct Judgement
{
    enum Outcome { Inserted, Refused };
    Outcome outcome = Refused;
    // The database's message when it refused the statement.
    QString refusal;
    // Empty when the property holds; otherwise what went wrong.
    QString violation;
};

// Executes the composed insert of partNumber and partName on a fresh in-memory SQLite
// database holding both test tables and a sentinel table, and reads it back through a
// second connection. The property: exactly one row whose values equal the inputs and
// nothing else changed, or a refusal that changed nothing. A refusal counts only where
// the tables cannot hold the input (a NUL ends SQLite's statement text; a value longer
// than varchar(50)); anything else there must insert.
Judgement judgeComposition(Composition composition, const QString &partNumber, const QString &partName);
