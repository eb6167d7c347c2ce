#include "busaddress.h"

namespace busaddress {

namespace {

bool optionallyEscaped(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '/' || c == '.' || c == '*';
}

QString escaped(const QString &value)
{
    QString text;
    for (const char c : value.toUtf8()) {
        if (optionallyEscaped(c))
            text += QLatin1Char(c);
        else
            text += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return text;
}

std::optional<QString> unescaped(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray value;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%') {
            value += bytes.at(i);
            continue;
        }
        bool ok = false;
        const int byte = bytes.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok || i + 2 >= bytes.size())
            return std::nullopt;
        value += char(byte);
        i += 2;
    }
    return QString::fromUtf8(value);
}

} // namespace

std::optional<QString> Entry::value(const QString &key) const
{
    for (const auto &[name, value] : values) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::optional<QList<Entry>> parse(const QString &address)
{
    QList<Entry> entries;
    for (const QString &text : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return std::nullopt;
        Entry entry{text.left(colon), {}};
        for (const QString &pair : text.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return std::nullopt;
            const std::optional<QString> value = unescaped(pair.mid(eq + 1));
            if (!value)
                return std::nullopt;
            entry.values.append({pair.left(eq), *value});
        }
        entries.append(entry);
    }
    return entries;
}

QString format(const QList<Entry> &entries)
{
    QStringList texts;
    for (const Entry &entry : entries) {
        QStringList pairs;
        for (const auto &[key, value] : entry.values)
            pairs << key + QLatin1Char('=') + escaped(value);
        texts << entry.transport + QLatin1Char(':') + pairs.join(QLatin1Char(','));
    }
    return texts.join(QLatin1Char(';'));
}

bool isTcp(const Entry &entry)
{
    return entry.transport == QLatin1String("tcp") || entry.transport == QLatin1String("nonce-tcp");
}

Entry exec(const QStringList &command)
{
    Entry entry{QStringLiteral("unixexec"), {{QStringLiteral("path"), command.value(0)}}};
    for (qsizetype i = 1; i < command.size(); ++i)
        entry.values.append({QStringLiteral("argv%1").arg(i), command.at(i)});
    return entry;
}

QStringList command(const Entry &entry)
{
    const std::optional<QString> path = entry.value(QStringLiteral("path"));
    if (entry.transport != QLatin1String("unixexec") || !path)
        return {};
    QStringList command{*path};
    for (int i = 1;; ++i) {
        const std::optional<QString> argument = entry.value(QStringLiteral("argv%1").arg(i));
        if (!argument)
            return command;
        command << *argument;
    }
}

QString overSsh(const QString &destination, const QStringList &sshOptions)
{
    // Debian 12's bridge ignores --user, so the remote shell names the user's bus itself.
    // Its log goes to the journal unless told otherwise: on standard error, ssh brings
    // "Failed to start bus client" back to the window.
    const QStringList remote{QStringLiteral("env"), QStringLiteral("SYSTEMD_LOG_TARGET=console"),
        QStringLiteral("systemd-stdio-bridge"), QStringLiteral("--bus-path=unix:path=$XDG_RUNTIME_DIR/bus")};
    // libdbus gives up on the bus's greeting after 25 seconds: ssh must give its own
    // reason for a host that does not answer before that.
    const QStringList command = QStringList{QStringLiteral("ssh"), QStringLiteral("-T"),
                                    QStringLiteral("-oBatchMode=yes"), QStringLiteral("-oConnectTimeout=15")}
        + sshOptions + QStringList{QStringLiteral("--"), destination} + remote;
    return format({exec(command)});
}

} // namespace busaddress
