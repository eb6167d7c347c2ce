#pragma once

#include "testdatabase.h"
#include "testserver.h"
#include "tform1.h"

#include <QString>

// The real window with both channels on one test database: "ADO ADD" through its
// connection string, "ClientDataSet  ADD" through the reference server that the
// window's stored settings reach, configured for the same database.
class WindowOnDatabase
{
public:
    // attributes are added to the connection string of both channels (e.g. "Timeout=200;").
    explicit WindowOnDatabase(const QString &kind, const QString &attributes = {});

    // Empty when the database, the server's settings and the window are ready.
    const QString &setupError() const { return m_error; }
    QString connectionString() const { return db.connectionString() + m_attributes; }
    // Types the part number and clicks the channel's button ("appserver" or "direct");
    // what the error box said, empty when none opened.
    QString addPart(const QString &channel, const QString &number);
    // The statement the channel's last click sent.
    QString lastStatement(const QString &channel) const;

    TestDatabase db;
    TestServer server;
    TForm1 form;

private:
    QString m_attributes;
    QString m_error;
};
