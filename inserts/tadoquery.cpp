#include "tadoquery.h"

#include "operationerror.h"

TADOQuery::TADOQuery() = default;

TADOQuery::~TADOQuery() = default;

void TADOQuery::Close() {}

void TADOQuery::setSQLText(const QString &text)
{
    SQL = QStringList{text};
}

QString TADOQuery::CommandText() const
{
    return SQL.join(QLatin1String("\r\n"));
}

int TADOQuery::ExecSQL()
{
    throw OperationError(QStringLiteral("The direct channel is not built yet"));
}
