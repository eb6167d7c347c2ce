#pragma once

#include <QString>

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

    QString ServerGUID;
    QString ServerName;

private:
    QString m_name;
};
