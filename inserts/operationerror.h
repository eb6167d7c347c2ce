#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure that leaves a click handler and reaches the error box, carrying the
// message of whoever failed (the bus, the server, the driver, the database).
class OperationError : public std::exception
{
public:
    explicit OperationError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
