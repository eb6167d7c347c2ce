#pragma once

#include <QString>
#include <QStringList>

// Runs its SQL lines directly on a database through ODBC.
class TADOQuery
{
public:
    TADOQuery();
    ~TADOQuery();
    TADOQuery(const TADOQuery &) = delete;
    TADOQuery &operator=(const TADOQuery &) = delete;

    void Close();
    // Replaces SQL with the lines of text, split at CR LF, lone CR and lone LF.
    void setSQLText(const QString &text);
    // Every line of SQL followed by CR LF.
    QString CommandText() const;
    // Executes CommandText; throws OperationError with the driver's or the
    // database's message when that fails. Returns the affected rows.
    int ExecSQL();

    QString ConnectionString;
    QStringList SQL;
};
