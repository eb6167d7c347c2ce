#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace odbc {

// The tool's own account of a failure, told after the words it keeps: which path failed,
// the layer, and what to change. path and layer are codes, the same in every language.
struct Explanation
{
    QString path;  // "direct", "appserver-database", "appserver-start"
    QString layer; // "settings", "driver-manager", "driver-library", "name-lookup", "tcp", "socket", "tls",
                   // "login", "database", "table-or-column", "privilege", "activation"
    QString fix;   // the value at fault and what sets it; may be empty
    bool isEmpty() const { return layer.isEmpty(); }
};

// The one failure of every layer, up to the error box: what the bus, the server, the
// settings, the driver manager, the driver or the database said (less any password of the
// connection string), and the SQLSTATE of the first diagnostic where ODBC gave one.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString sqlState = {}, int nativeError = 0)
        : m_message(std::move(message)), m_sqlState(std::move(sqlState)), m_nativeError(nativeError),
          m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const QString &sqlState() const noexcept { return m_sqlState; }
    // The database's own number for it (MariaDB's 1045, say); 0 where there is none.
    int nativeError() const noexcept { return m_nativeError; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    const Explanation &explanation() const noexcept { return m_explanation; }
    void setExplanation(Explanation explanation) { m_explanation = std::move(explanation); }
    // Ended by the user's stop, not by the path: there is nothing to explain, and no time for it.
    bool stopped() const noexcept { return m_stopped; }
    void setStopped() noexcept { m_stopped = true; }

private:
    QString m_message;
    QString m_sqlState;
    int m_nativeError = 0;
    QByteArray m_utf8;
    Explanation m_explanation;
    bool m_stopped = false;
};

} // namespace odbc
