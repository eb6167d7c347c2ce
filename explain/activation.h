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

// The service directories that a session bus reads by default (the XDG data directories'
// dbus-1/services), most important first.
QStringList sessionServiceDirectories();

} // namespace explain
