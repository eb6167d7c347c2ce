#pragma once

#include <QString>

class TADOQuery;

// Runs statement the way Button2Click does; the error's message, or empty.
QString execute(TADOQuery &query, const QString &statement);
