#pragma once

#include "odbcerror.h"

#include <QString>
#include <QStringList>

namespace explain {

// The bus's refusal to start the server that owns busName, explained: the service
// directories of the session bus, the .service file that names it and its Exec= program,
// and for a program that died, its signal and where its log is. activatable: whether the
// bus lists the name among those it can start (ListActivatableNames).
odbc::Explanation explainActivation(const QString &busName, const QString &busMessage, bool activatable);

// The session bus's service directories, as the D-Bus specification has a session bus
// read them, most important first.
QStringList sessionServiceDirectories();

} // namespace explain
