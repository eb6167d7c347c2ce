#pragma once

#include <QString>
#include <QStringList>

namespace explain {

// The files the driver manager reads, as it names them itself (odbcinst -j).
struct OdbcFiles
{
    QString userDataSources;   // $ODBCINI, else .odbc.ini in the password entry's home
    QString systemDataSources; // odbc.ini in $ODBCSYSINI or the system directory
    QString drivers;           // odbcinst.ini beside it
};
OdbcFiles odbcFiles();

// What the driver manager lists: data source names (SQLDataSources) and driver names (SQLDrivers).
QStringList dataSourceNames();
QStringList driverNames();

// The value of key in section of an odbc.ini-style file (case aside); empty when absent.
QString iniValue(const QString &file, const QString &section, const QString &key);
// The line number of key in section of file, counted from 1; 0 when absent.
int iniLine(const QString &file, const QString &section, const QString &key);
// Whether file has section (case aside).
bool iniHasSection(const QString &file, const QString &section);

// Of candidates, the one nearest to name by edits, when it is near enough to be a slip of
// the keyboard (at most a third of its letters); empty otherwise.
QString closestName(const QString &name, const QStringList &candidates);

} // namespace explain
