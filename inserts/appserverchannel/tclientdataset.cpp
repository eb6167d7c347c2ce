#include "tclientdataset.h"

#include "appserverproxy.h"
#include "fullstop.h"
#include "odbcerror.h"
#include "replytypes.h"
#include "statementtext.h"
#include "tdcomconnection.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>

namespace {

// An error reply's message is its first argument when that is a string; without one the
// error's name is all there is to show. A local error (no bus, a reply of the wrong
// signature) has no arguments and carries its message itself.
QString errorText(const QDBusMessage &error)
{
    const QVariantList arguments = error.arguments();
    QString message = error.errorMessage();
    if (!arguments.isEmpty())
        message = arguments.first().typeId() == QMetaType::QString ? arguments.first().toString() : QString();
    return message.isEmpty() ? error.errorName() : message;
}

// What a server adds after an error's message (a{sv}: SQLState, Path, Layer, Fix); a server
// that adds nothing, or something else, leaves the error as its message has it.
odbc::Error serverError(const QDBusMessage &error, const QString &message)
{
    const QVariantList arguments = error.arguments();
    QVariantMap said;
    if (arguments.size() >= 2) {
        const QVariant &extra = arguments.at(1);
        if (extra.typeId() == QMetaType::QVariantMap)
            said = extra.toMap();
        else if (extra.canConvert<QDBusArgument>() && extra.value<QDBusArgument>().currentSignature() == QLatin1String("a{sv}"))
            said = qdbus_cast<QVariantMap>(extra);
    }
    odbc::Error failure(message, said.value(QStringLiteral("SQLState")).toString());
    const QString layer = said.value(QStringLiteral("Layer")).toString();
    if (!layer.isEmpty())
        failure.setExplanation({said.value(QStringLiteral("Path")).toString(), layer,
                                said.value(QStringLiteral("Fix")).toString()});
    return failure;
}

// A reply's third argument, where it is a list of strings, holds the warnings; a server
// that sends no third argument, or one of another type, sends none.
QStringList warningsOf(const QDBusMessage &reply)
{
    const QVariantList arguments = reply.arguments();
    if (arguments.size() < 3 || arguments.at(2).typeId() != QMetaType::QStringList)
        return {};
    return arguments.at(2).toStringList();
}

// The call was sent, and the connection or the server went before the answer came.
bool answerLost(const QDBusError &error, bool sent)
{
    return sent && (error.type() == QDBusError::NoReply || error.type() == QDBusError::Disconnected);
}

// The answer of a call that a server older than it does not know: it has no such method.
bool unknownCall(const QDBusError &error)
{
    return error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownInterface;
}

// Calls method of the provider with arguments after its name and waits for the reply;
// nothing where the server has no such method. Throws odbc::Error with the server's or the
// bus's message, and where the reply is not of type T.
template <typename T>
std::optional<T> askProvider(TDCOMConnection *server, const QString &name, const QString &method,
                             const QString &provider, const QVariantList &arguments)
{
    if (!server)
        throw odbc::Error(name + QLatin1String(": Missing data provider or data packet"));
    static const bool registered = (registerReplyTypes(), true);
    Q_UNUSED(registered);
    AppServerProxy &proxy = server->AppServer();
    QDBusPendingReply<T> reply = proxy.asyncCallWithArgumentList(method, QVariantList{provider} + arguments);
    reply.waitForFinished();
    if (reply.isError()) {
        if (unknownCall(reply.error()))
            return std::nullopt;
        throw odbc::Error(errorText(reply.reply()));
    }
    return reply.value();
}

} // namespace

QString answerLostMessage(const QString &words)
{
    return withFullStop(words) + QLatin1Char('\n')
        + QCoreApplication::translate(
               "TClientDataSet",
               "The connection was lost before the server answered: it may have run the statement. Look "
               "in the table before you click again; if the row is there, clicking again with the same "
               "part number is refused with the duplicate key.");
}

TClientDataSet::TClientDataSet(QString name) : m_name(std::move(name)) {}

void TClientDataSet::Close() {}

void TClientDataSet::Execute()
{
    Warnings.clear();
    Warnings = preparedExecution()();
}

std::function<QStringList()> TClientDataSet::preparedExecution() const
{
    if (!RemoteServer)
        throw odbc::Error(m_name + QLatin1String(": Missing data provider or data packet"));
    // A D-Bus string ends at its first NUL: the server would get the statement cut short.
    if (CommandText.contains(QChar(u'\0')))
        throw odbc::Error(
            QCoreApplication::translate("TClientDataSet",
                                        "The statement holds a NUL character (code 0), which a D-Bus string "
                                        "cannot carry; nothing was sent"));
    // D-Bus carries UTF-8, in which half a character would arrive as another one (U+FFFD).
    odbc::checkTransmittable(CommandText, odbc::TextPath::Wide);
    return [server = RemoteServer, provider = ProviderName, text = CommandText, params = Params] {
        // An empty parameter list travels as the null packet, the owner data as empty. Called
        // by name: the generated call would take a reply without the warnings, which an older
        // server sends, for one of the wrong signature.
        AppServerProxy &proxy = server->AppServer();
        const bool sent = proxy.connection().isConnected();
        QDBusPendingReply<QVariantList, QVariantList> reply =
            proxy.asyncCall(QStringLiteral("Execute"), provider, text, params, QVariantList());
        // The calling thread waits; the window's does not.
        reply.waitForFinished();
        if (reply.isError()) {
            const QString message = errorText(reply.reply());
            if (answerLost(reply.error(), sent))
                throw odbc::Error(answerLostMessage(server->lostConnectionWords(message)));
            throw serverError(reply.reply(), message);
        }
        // The returned packet is not kept: unpacked into the empty parameter list it sets
        // nothing, and the next call sends the null packet again.
        return warningsOf(reply.reply());
    };
}

std::optional<QList<QStringList>> TClientDataSet::Query(const QString &statement) const
{
    odbc::checkTransmittable(statement, odbc::TextPath::Wide);
    const std::optional<QueryRows> rows =
        askProvider<QueryRows>(RemoteServer, m_name, QStringLiteral("Query"), ProviderName, {statement});
    if (!rows)
        return std::nullopt;
    return fromQueryRows(*rows);
}

std::optional<QMap<QString, QString>> TClientDataSet::Describe() const
{
    return askProvider<ServerDescription>(RemoteServer, m_name, QStringLiteral("Describe"), ProviderName, {});
}
