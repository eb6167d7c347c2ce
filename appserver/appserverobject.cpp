#include "appserverobject.h"

#include "callqueue.h"
#include "errornames.h"
#include "referenceserver.h"
#include "serverdatabase.h"

#include <QDBusConnection>
#include <QDBusMessage>

AppServerObject::AppServerObject(CallQueue *calls, QObject *parent) : QObject(parent), m_calls(calls) {}

QVariantList AppServerObject::Execute(const QString &ProviderName, const QString &CommandText,
                                      const QVariantList &Params, const QVariantList &OwnerData, QVariantList &)
{
    setDelayedReply(true);
    m_calls->enqueue(message().service(), [bus = connection(), call = message(), ProviderName, CommandText, Params,
                                           OwnerData](ServerDatabase &database) {
        // The provider takes no parameters: packet and owner data go back as they came.
        const std::optional<Failure> failure = run(database, ProviderName, CommandText);
        bus.send(failure ? call.createErrorReply(failure->errorName, failure->message)
                         : call.createReply({QVariant(Params), QVariant(OwnerData)}));
    });
    return {};
}

std::optional<AppServerObject::Failure> AppServerObject::run(ServerDatabase &database, const QString &providerName,
                                                             const QString &commandText)
{
    if (providerName != QLatin1String(referenceserver::providerName))
        return Failure{QLatin1String(errornames::unknownProvider),
                       QStringLiteral("This server exports no provider named \"%1\"").arg(providerName)};
    if (commandText.trimmed().isEmpty())
        return Failure{QLatin1String(errornames::emptyCommandText), QStringLiteral("The command text is empty")};
    if (const std::optional<QString> rejection = database.execute(commandText))
        return Failure{QLatin1String(errornames::databaseError), *rejection};
    return std::nullopt;
}
