#pragma once

#include <QStringList>
#include <QTemporaryDir>

// unixODBC's isql in batch mode on the database of an ODBC connection string. The string
// becomes a DSN in an owner-only odbc.ini of its own, so that no password is ever on a
// command line.
class IsqlBatch
{
public:
    explicit IsqlBatch(const QString &connectionString);

    // Runs the statements, one a line on stdin, in one isql process; the nanoseconds the
    // whole process took, start-up and connection included.
    qint64 run(const QStringList &statements) const;

private:
    QTemporaryDir m_dir;
};
