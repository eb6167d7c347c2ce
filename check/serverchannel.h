#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The server channel as the check uses it. It is built as a module of its own, which only a
// run with that channel loads: a --direct run does not load the D-Bus libraries. Errors are
// thrown as odbc::Error, as by the window's channel.
class ServerChannel
{
public:
    virtual ~ServerChannel() = default;

    // Throws the refusal of the channel's settings, if they were refused.
    virtual void throwIfRefused() const = 0;
    // The bus it uses: [appserver] BusAddress, else the session bus's; empty for none.
    virtual QString busAddress() const = 0;
    // The server's bus name.
    virtual QString busName() const = 0;
    // Reaches (and so starts) the server.
    virtual void reach() = 0;
    // Runs statement on the server's provider; returns what its database said beside success.
    virtual QStringList execute(const QString &statement) = 0;
    // The rows of a query run by the server on its own database; nothing for a server
    // without that call.
    virtual std::optional<QList<QStringList>> query(const QString &statement) = 0;
    // What the server tells of its process and connection, by name; nothing for a server
    // that does not tell.
    virtual std::optional<QList<std::pair<QString, QString>>> describe() = 0;
};

// The module's one entry: the reference server's channel with the settings of settingsFile
// alone, or of the usual testtool.conf files for an empty one.
extern "C" ServerChannel *testtool_check_server_channel(const QString &settingsFile);
