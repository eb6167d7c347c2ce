/*
 * Fills the connection's bus address from the loaded settings, inside its settingsRefusal latch.
 */
#include "channelsettings.h"

#include "appserversettings.h"
#include "tdcomconnection.h"

void applyAppServerSettings(TDCOMConnection &connection)
{
    connection.settingsRefusal.latch([&connection] { connection.BusAddress = loadAppServerSettings().busAddress; });
}
