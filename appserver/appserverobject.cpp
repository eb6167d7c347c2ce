#include "appserverobject.h"

#include "errornames.h"
#include "referenceserver.h"
#include "serverdatabase.h"

AppServerObject::AppServerObject(ServerDatabase *database, QObject *parent)
    : QObject(parent), m_database(database)
{
}

QVariantList AppServerObject::Execute(const QString &ProviderName, const QString &CommandText,
                                      const QVariantList &Params, const QVariantList &OwnerData,
                                      QVariantList &OwnerDataOut)
{
    const std::optional<Failure> failure = run(ProviderName, CommandText);
    emit called();
    if (failure) {
        sendErrorReply(failure->errorName, failure->message);
        return {};
    }
    // The provider takes no parameters: packet and owner data go back as they came.
    OwnerDataOut = OwnerData;
    return Params;
}

std::optional<AppServerObject::Failure> AppServerObject::run(const QString &providerName, const QString &commandText)
{
    if (providerName != QLatin1String(referenceserver::providerName))
        return Failure{QLatin1String(errornames::unknownProvider),
                       QStringLiteral("This server exports no provider named \"%1\"").arg(providerName)};
    if (commandText.trimmed().isEmpty())
        return Failure{QLatin1String(errornames::emptyCommandText), QStringLiteral("The command text is empty")};
    if (const std::optional<QString> rejection = m_database->execute(commandText))
        return Failure{QLatin1String(errornames::databaseError), *rejection};
    return std::nullopt;
}
