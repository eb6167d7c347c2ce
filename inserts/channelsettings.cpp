#include "channelsettings.h"

#include "appserversettings.h"
#include "directsettings.h"
#include "tadoquery.h"
#include "tdcomconnection.h"

void applyDirectSettings(TADOQuery &query)
{
    query.settingsRefusal.latch([&query] {
        const DirectSettings settings = loadDirectSettings();
        query.ConnectionString = settings.connectionString;
        query.LoginTimeout = std::chrono::seconds(settings.loginTimeoutSeconds);
        query.SetupRefusal = settings.setupRefusal;
    });
}

void applyAppServerSettings(TDCOMConnection &connection)
{
    connection.settingsRefusal.latch([&connection] { connection.BusAddress = loadAppServerSettings().busAddress; });
}
