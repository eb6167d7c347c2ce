#pragma once

#include "odbcerror.h"

#include <QString>

namespace odbc {
class Connection;
}

namespace explain {

// Whose connection failed and what set it up.
struct ConnectionPlace
{
    QString path; // an Explanation path code: "direct" or "appserver-database"
    QString connectionString;
    // The file and key that set the connection string ("[direct] ConnectionString in FILE");
    // empty where it came from elsewhere.
    QString origin;
};

// The failure of opening the connection, explained by asking the driver manager, the
// network and the driver's own number for it; empty where none of them tells.
odbc::Explanation explainOpening(const ConnectionPlace &place, const odbc::Error &error);

// The failure of statement on an open connection, explained by the driver's catalogue
// (catalogue, which may be reopened) and the schema scripts; empty where they do not tell.
odbc::Explanation explainStatement(const ConnectionPlace &place, const odbc::Error &error, const QString &statement,
                                   odbc::Connection &catalogue);

// A failure of a statement sent on a connection that it may have had to open: the
// statement's explanation, else the opening's.
odbc::Explanation explainFailure(const ConnectionPlace &place, const odbc::Error &error, const QString &statement,
                                 odbc::Connection &catalogue);

// Whether a layer is one of opening the connection, before any statement.
bool isOpeningLayer(const QString &layer);

// The error with its explanation, for throwing on.
odbc::Error explained(odbc::Error error, odbc::Explanation explanation);

} // namespace explain
