// testtool-setup-default: what testtool-start does before it opens the window. Creates the
// embedded database with both tables, and points the direct channel at it unless a
// connection string is configured already, so that both buttons reach one database.
#include "directsettings.h"
#include "embeddeddatabase.h"
#include "settingsfile.h"
#include "settingswrite.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "testtool-start: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString connectionString;
    try {
        connectionString = embeddeddatabase::connectionString();
        embeddeddatabase::create();
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    const DirectSettings direct = loadDirectSettings();
    if (!direct.error.isEmpty())
        return fail(direct.error);
    if (!direct.sourcePath.isEmpty())
        return 0;
    const QString userFile = settingsFilePaths(QStringLiteral("testtool.conf")).constFirst();
    if (const std::optional<QString> error =
            writeSetting(userFile, QStringLiteral("direct"), QStringLiteral("ConnectionString"), connectionString))
        return fail(*error);
    return 0;
}
