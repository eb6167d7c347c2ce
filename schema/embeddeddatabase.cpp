#include "embeddeddatabase.h"

#include "odbcconnection.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace embeddeddatabase {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1String("/testtool/testtool.sqlite");
}

QString connectionString()
{
    const QString file = path();
    if (file.contains(QLatin1Char(';')))
        throw odbc::Error(
            QCoreApplication::translate("EmbeddedDatabase",
                                        "The embedded database %1 cannot be named in an SQLite ODBC connection string, "
                                        "which ends its file name at \";\"; set XDG_DATA_HOME to a directory without "
                                        "\";\" or configure a ConnectionString")
                .arg(file));
    // sqliteodbc runs a statement that finds the file locked once more, and each try waits
    // the whole busy Timeout: half of five seconds makes a click on a locked file wait five.
    return QStringLiteral("Driver=SQLite3;Database=%1;Timeout=2500;").arg(file);
}

void create()
{
    const QString connection = connectionString();
    const QString folder = QFileInfo(path()).path();
    // The rows are the user's alone, as the settings are, whatever the umask; an older
    // database made with wider modes is narrowed here too.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw odbc::Error(
            QCoreApplication::translate("EmbeddedDatabase", "Cannot create the directory %1 for the user alone")
                .arg(folder));
    odbc::Connection db;
    db.setConnectionString(connection);
    schema::create(db, schema::Dialect::Sqlite);
    if (!QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner))
        throw odbc::Error(
            QCoreApplication::translate("EmbeddedDatabase", "Cannot make %1 readable by its owner alone").arg(path()));
}

} // namespace embeddeddatabase
