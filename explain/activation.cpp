/*
 * Explains why the bus could not start a server, from the bus's error message and the .service
 * files on disk. explainActivation looks up the file that names the bus name, then tries the known
 * forms of the message in turn and returns at the first that fits. The directories of
 * sessionServiceDirectories serve both that search and the text shown to the user. Nothing is
 * started or cached: files and environment are read anew at each call.
 */
#include "activation.h"

#include "explanationtext.h"
#include "odbcfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <optional>

namespace explain {

namespace {

// exec is the whole Exec= value with its arguments; program() cuts the program out of it.
struct ServiceFile
{
    QString path;
    QString exec;
};

// The first .service file of the directories whose Name= is busName.
std::optional<ServiceFile> serviceFileNaming(const QString &busName)
{
    // The first match wins, so the order of the directories counts. Within one directory
    // QDirIterator promises no order: if two files there carry the same Name=, either may be
    // returned.
    for (const QString &directory : sessionServiceDirectories()) {
        QDirIterator files(directory, {QStringLiteral("*.service")}, QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            if (iniValue(file, QStringLiteral("D-BUS Service"), QStringLiteral("Name")) == busName)
                return ServiceFile{file, iniValue(file, QStringLiteral("D-BUS Service"), QStringLiteral("Exec"))};
        }
    }
    return std::nullopt;
}

// "/usr/bin/server --session" gives "/usr/bin/server".
QString program(const ServiceFile &file)
{
    return file.exec.section(QLatin1Char(' '), 0, 0);
}

// sigabbrev_np leaves out the prefix: 9 gives "KILL", shown as SIGKILL. For a number it does not
// know it returns null, and the bare number is shown.
QString signalName(int number)
{
    const char *description = ::sigabbrev_np(number);
    return description ? QStringLiteral("SIG%1").arg(QLatin1String(description)) : QString::number(number);
}

} // namespace

QStringList sessionServiceDirectories()
{
    QStringList directories;
    // An empty variable is treated like an unset one, here and for XDG_DATA_DIRS, and the default
    // takes its place.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    directories << dataHome + QStringLiteral("/dbus-1/services");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &directory : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        directories << directory + QStringLiteral("/dbus-1/services");
    // Added even when XDG_DATA_DIRS leaves /usr/share out. With the default list it is there
    // already; removeDuplicates keeps the first occurrence, so the search order does not change.
    directories << QStringLiteral("/usr/share/dbus-1/services");
    directories.removeDuplicates();
    return directories;
}

odbc::Explanation explainActivation(const QString &busName, const QString &busMessage, bool activatable)
{
    const QString path = QStringLiteral("appserver-start");
    const QString activation = QStringLiteral("activation");
    const QString directories = sessionServiceDirectories().join(QLatin1String(", "));
    const std::optional<ServiceFile> file = serviceFileNaming(busName);
    // Tested before the message, which is not looked at for a name the bus cannot start.
    if (!activatable)
        return {path, activation,
                Explain::tr("No .service file of the bus names %1: put one into a service directory of the session bus "
                   "(%2), as cmake --install does, and check the window's ServerGUID.")
                    .arg(busName, directories)};
    // The search may find no file although the name is activatable, so the texts below need a
    // wording without a path, and file must be tested before each use.
    const QString where = file ? Explain::tr("Exec= in %1").arg(file->path) : Explain::tr("the Exec= line of its .service file");
    const QString log = Explain::tr("its standard error is in the journal (journalctl --user -u testtool-appserver) or "
                           "where the bus's own output goes");
    if (busMessage.contains(QLatin1String("Failed to execute program"))) {
        // isExecutable is false for a missing file as well as for one without the permission, so
        // one text covers both. If no file was found, or its program looks runnable, the general
        // text below is given instead.
        if (file && !QFileInfo(program(*file)).isExecutable())
            return {path, activation,
                    Explain::tr("%1 names the program %2, which does not exist or may not be run: correct Exec=, or install "
                       "the server there.")
                        .arg(where, program(*file))};
        return {path, activation, Explain::tr("The bus could not run the program of %1 (%2).").arg(busName, where)};
    }
    // "received signal 11" captures "11", which appears as 11 (SIGSEGV). The patterns match the
    // bus's English wording, so a message worded otherwise falls through to the end.
    static const QRegularExpression signal(QStringLiteral("received signal (\\d+)"));
    if (const QRegularExpressionMatch died = signal.match(busMessage); died.hasMatch()) {
        const QString runs = file ? program(*file) : Explain::tr("the server");
        return {path, activation,
                Explain::tr("%1 (%2) was killed by signal %3 (%4) before it took its bus name (is it an application "
                   "server?); %5.")
                    .arg(runs, where, died.captured(1), signalName(died.captured(1).toInt()), log)};
    }
    // Here the program ended by itself: "exited with status 1" captures "1", shown as it stands.
    static const QRegularExpression status(QStringLiteral("exited with status (\\d+)"));
    if (const QRegularExpressionMatch exited = status.match(busMessage); exited.hasMatch()) {
        const QString runs = file ? program(*file) : Explain::tr("the server");
        return {path, activation,
                Explain::tr("%1 (%2) ended with status %3 before it took its bus name; %4.")
                    .arg(runs, where, exited.captured(1), log)};
    }
    if (busMessage.contains(QLatin1String("timed out")))
        return {path, activation,
                Explain::tr("The program of %1 ran, but never took the bus name %2.").arg(where, busName)};
    // No known form fitted: the explanation is empty, and a caller has to expect that.
    return {};
}

} // namespace explain
