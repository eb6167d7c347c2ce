#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;

// The SQLSTATE of the first diagnostic that the last failed call on the query's statement
// left; empty when there is none. QtSql (6.4) keeps only the message and native code.
QString sqlState(const QSqlQuery &query);
// The same for the last failed call on the connection itself (commit, rollback).
QString sqlState(const QSqlDatabase &db);

// Whether the SQLSTATE says that the database has dropped the connection: class 08
// (connection exception) or PostgreSQL's "terminating connection" states.
bool isConnectionLost(const QString &state);
