/*
 * Implements ServerChannel with a connection and a data set tied to it, and hands it out through
 * one C entry. The entry fixes the settings file before it builds the channel, because the
 * constructor already applies the settings. After that, reach and the bus questions go to the
 * connection, while statements, queries and describe go through the data set.
 */
#include "serverchannel.h"

#include "busnames.h"
#include "channelsettings.h"
#include "referenceserver.h"
#include "settingsfile.h"
#include "tclientdataset.h"
#include "tdcomconnection.h"

namespace {

class ReferenceServerChannel final : public ServerChannel
{
public:
    ReferenceServerChannel() : m_connection(QStringLiteral("DCOMConnection1")), m_dataSet(QStringLiteral("ClientDataSet1"))
    {
        // The reference server's identity is set before the settings are applied, so whatever
        // applyAppServerSettings sets has the last word.
        m_connection.ServerGUID = QLatin1String(referenceserver::classId);
        m_connection.ServerName = QLatin1String(referenceserver::progId);
        applyAppServerSettings(m_connection);
        m_dataSet.ProviderName = QLatin1String(referenceserver::providerName);
        m_dataSet.RemoteServer = &m_connection;
    }

    // The constructor does not ask whether the settings were refused; a caller learns it only
    // here, so call this before relying on the channel.
    void throwIfRefused() const override { m_connection.settingsRefusal.throwIfRefused(); }

    QString busAddress() const override
    {
        if (!m_connection.BusAddress.isEmpty())
            return m_connection.BusAddress;
        return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    }

    QString busName() const override { return busnames::forClassId(m_connection.ServerGUID); }

    void reach() override { m_connection.AppServer(); }

    QStringList execute(const QString &statement) override
    {
        // Closed first, so that a new statement does not meet the data set as an earlier one left
        // it.
        m_dataSet.Close();
        m_dataSet.CommandText = statement;
        m_dataSet.Execute();
        return m_dataSet.Warnings;
    }

    std::optional<QList<QStringList>> query(const QString &statement) override { return m_dataSet.Query(statement); }

    std::optional<QList<std::pair<QString, QString>>> describe() override
    {
        // No answer stays nullopt and is distinct from an empty list. QMap iterates in key order,
        // so the facts come out sorted by name.
        const std::optional<QMap<QString, QString>> told = m_dataSet.Describe();
        if (!told)
            return std::nullopt;
        QList<std::pair<QString, QString>> facts;
        for (auto item = told->cbegin(); item != told->cend(); ++item)
            facts.append({item.key(), item.value()});
        return facts;
    }

private:
    // Declared before the data set, which holds a pointer to it: members are destroyed in reverse
    // order, so the connection outlives its user.
    TDCOMConnection m_connection;
    TClientDataSet m_dataSet;
};

} // namespace

// C linkage and default visibility keep the plain name in the module's symbol table, where
// loadServerChannel looks it up with dlsym.
extern "C" __attribute__((visibility("default"))) ServerChannel *testtool_check_server_channel(const QString &settingsFile)
{
    // The module has its own copy of the settings' rules: it is told the program's file.
    if (!settingsFile.isEmpty())
        useOnlyToolSettingsFile(settingsFile);
    // The caller owns the object; loadServerChannel puts it into a shared_ptr, which deletes it
    // through the virtual destructor.
    return new ReferenceServerChannel;
}
