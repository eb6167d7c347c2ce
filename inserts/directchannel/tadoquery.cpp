#include "tadoquery.h"

#include "composition.h"

#include <QCoreApplication>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

TADOQuery::TADOQuery() : m_connection(std::make_shared<odbc::Connection>()) {}

TADOQuery::~TADOQuery() = default;

void TADOQuery::Close() {}

void TADOQuery::setSQLText(const QString &text)
{
    SQL = text.split(lineEnd);
    if (SQL.last().isEmpty()) // the empty text, or a break at the end
        SQL.removeLast();
}

QString TADOQuery::CommandText() const
{
    QString text;
    for (const QString &line : SQL)
        text += line + lineEnd;
    return text;
}

int TADOQuery::ExecSQL()
{
    const ExecutionResult result = preparedExecution()();
    Warnings = result.warnings;
    return result.rows;
}

TADOQuery::Execution TADOQuery::preparedExecution()
{
    Warnings.clear();
    prepareConnection();
    const QString commandText = CommandText();
    // The drivers read the statement up to its first NUL, so a name holding one would
    // reach the database cut short.
    if (commandText.contains(QChar(u'\0')))
        throw odbc::Error(
            QCoreApplication::translate("TADOQuery",
                                        "The statement holds a NUL character (code 0), at which the ODBC driver "
                                        "would cut it; nothing was sent"));
    return [connection = m_connection, commandText] {
        const int rows = int(connection->execute(commandText, storedRowCheck(commandText)));
        return ExecutionResult{rows, connection->warnings()};
    };
}

void TADOQuery::prepareConnection()
{
    settingsRefusal.throwIfRefused();
    if (m_connection->isOpen())
        return;
    if (ConnectionString.isEmpty())
        throw odbc::Error(QStringLiteral("Missing Connection or ConnectionString"));
    m_connection->setConnectionString(ConnectionString);
    m_connection->setLoginTimeout(LoginTimeout);
}

void TADOQuery::Open()
{
    prepareConnection();
    m_connection->open();
}

QList<QStringList> TADOQuery::Query(const QString &statement)
{
    prepareConnection();
    return m_connection->query(statement);
}

odbc::PathDescription TADOQuery::Describe()
{
    prepareConnection();
    return odbc::describePath(*m_connection);
}

std::function<void()> TADOQuery::canceller() const
{
    return [connection = m_connection] { connection->cancel(); };
}

std::function<void(std::function<void(const QString &)>)> TADOQuery::waitNoticeSetter() const
{
    return [connection = m_connection](std::function<void(const QString &)> notice) {
        connection->setWaitNotice(std::move(notice));
    };
}

void TADOQuery::dropConnection()
{
    m_connection = std::make_shared<odbc::Connection>();
}
