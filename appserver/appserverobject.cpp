#include "appserverobject.h"

#include "serverdatabase.h"

namespace {

const QString exportedProvider = QStringLiteral("DataSetProvider1");

} // namespace

AppServerObject::AppServerObject(ServerDatabase *database, QObject *parent)
    : QObject(parent), m_database(database)
{
}

QVariantList AppServerObject::Execute(const QString &ProviderName, const QString &CommandText,
                                      const QVariantList &Params, const QVariantList &OwnerData,
                                      QVariantList &OwnerDataOut)
{
    const Failure failure = run(ProviderName, CommandText);
    emit called();
    if (!failure.errorName.isEmpty()) {
        sendErrorReply(failure.errorName, failure.message);
        return {};
    }
    // The provider takes no parameters: packet and owner data go back as they came.
    OwnerDataOut = OwnerData;
    return Params;
}

AppServerObject::Failure AppServerObject::run(const QString &providerName, const QString &commandText)
{
    if (providerName != exportedProvider)
        return {QStringLiteral("org.testtool.AppServer.Error.UnknownProvider"),
                QStringLiteral("This server exports no provider named \"%1\"").arg(providerName)};
    if (commandText.trimmed().isEmpty())
        return {QStringLiteral("org.testtool.AppServer.Error.EmptyCommandText"),
                QStringLiteral("The command text is empty")};
    const QString rejection = m_database->execute(commandText);
    if (!rejection.isEmpty())
        return {QStringLiteral("org.testtool.AppServer.Error.DatabaseError"), rejection};
    return {};
}
