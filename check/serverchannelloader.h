#pragma once

#include "serverchannel.h"

#include <memory>

// The server channel from its module beside the program (see serverchannel.h), with the
// settings of settingsFile alone, or of the usual testtool.conf files for an empty one.
// Throws odbc::Error, naming the module and what to do, when it cannot be loaded.
std::shared_ptr<ServerChannel> loadServerChannel(const QString &settingsFile);
