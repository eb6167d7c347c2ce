#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Many clients at once, each a process of its own (loadclient), against the server the
// bus starts or against bare QtSql connections to the same database.
struct LoadPlan
{
    // Appending: see loadclient; BlankStatements: calls the server refuses unrun.
    enum class Path { Server, Bare, Appending, BlankStatements };
    Path path = Path::Server;
    int clients = 1;
    int callsPerClient = 1;
    QString classId;          // the server's, for all but Bare
    QString connectionString; // the database's, for Bare
    QString prefix;           // client c's part numbers start with prefix + c
    int pauseMinMs = 0;       // a random pause before each call, for Server and Bare
    int pauseMaxMs = 0;
};

struct LoadResult
{
    QString error;               // a client that could not start or run; nothing else is valid then
    QStringList succeededParts;  // every insert that reported success, warm-ups included
    QStringList failures;        // "PART MESSAGE" of each statement that reported a failure
    std::vector<qint64> latencies; // of each successful call, in nanoseconds
    double seconds = 0;          // from the first client's first call to the last one's last
    int statements() const { return int(latencies.size() + failures.size()); }
};

// Starts every client, waits until each has run its first statement, lets them all go at
// once and collects what they report.
LoadResult runLoad(const LoadPlan &plan);

// The part number of client c's call, as loadclient makes it; call -1 is its first statement.
QString loadPart(const LoadPlan &plan, int client, int call);
