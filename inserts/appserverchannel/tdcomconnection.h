#pragma once

#include <QString>

#include <memory>

class AppServerProxy;

// The client's handle on the application server: which server to reach
// (class identifier first, program identifier as fallback), reached on first use
// and then held until the program ends.
class TDCOMConnection
{
public:
    explicit TDCOMConnection(QString name);
    ~TDCOMConnection();
    TDCOMConnection(const TDCOMConnection &) = delete;
    TDCOMConnection &operator=(const TDCOMConnection &) = delete;

    const QString &Name() const { return m_name; }
    bool Connected() const;

    // The server's interface, connecting first when not connected yet; throws
    // OperationError with the bus's message when the server cannot be reached.
    AppServerProxy &AppServer();

    QString ServerGUID;
    QString ServerName;

private:
    QString serverBusName() const;
    void connect();
    void dropLostConnection();

    QString m_name;
    std::unique_ptr<AppServerProxy> m_server;
};
