#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The sections of one kind of settings file and the keys each may hold, spelt as messages
// name them. Keys before any section are in "General".
using SettingsLayout = QList<std::pair<QString, QStringList>>;

// One settings file of the tool or the server, read by one set of rules:
//   [Section]            starts a section
//   Key = value          the value as written to the end of the line, blanks around it
//                        trimmed; ";", "," and "#" in it are part of it
//   Key = "value"        the value between the quotes, where \" stands for " and \\ for a backslash
//   ; or # at the start  a comment line
// Section and key names are matched without regard to case. Anything else (a section or
// key the layout does not have, a key set twice in a section, a quote left open, text
// after the closing quote, a line of neither form, bytes that are not UTF-8, a NUL) makes
// the whole file refused: odbc::Error with a message naming the file, the line and the
// fix. A misspelt name is never passed over, which would put a default in its place.
class SettingsFile
{
public:
    // Reads path; a file that does not exist reads as empty. Throws odbc::Error for one
    // that cannot be read, lies behind a folder that cannot be searched, or breaks the rules.
    static SettingsFile read(const QString &path, const SettingsLayout &layout);

    const QString &path() const { return m_path; }
    bool exists() const { return m_exists; }
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Throws odbc::Error naming the file and the line that sets key in section: its value
    // is what cannot be used, and what says why.
    [[noreturn]] void refuseValue(const QString &section, const QString &key, const QString &what) const;

private:
    void parse(const QByteArray &bytes, const SettingsLayout &layout);
    [[noreturn]] void refuseLine(int line, const QString &what) const;

    QString m_path;
    bool m_exists = false;
    QHash<QString, QString> m_values; // "section/key", lower-cased
    QHash<QString, int> m_lines;
};

// The settings file name in each configuration directory, the user's first:
// $XDG_CONFIG_HOME/testtool/<fileName>, then each of $XDG_CONFIG_DIRS (/etc/xdg).
QStringList settingsFilePaths(const QString &fileName);

// A value and the file that sets it.
struct Setting
{
    SettingsFile file;
    QString value;
};

// testtool.conf, the window's settings: [direct] ConnectionString and LoginTimeout,
// [appserver] BusAddress and AllowUnencryptedTcp.
const SettingsLayout &toolSettingsLayout();

// From here on testtool.conf is path alone, for a program told which file to read: not the
// user's or the system's. Called before any setting is read.
void useOnlyToolSettingsFile(const QString &path);
// The testtool.conf files read, in order: path alone after useOnlyToolSettingsFile(path),
// else settingsFilePaths("testtool.conf").
QStringList toolSettingsFilePaths();

// key in section from the first testtool.conf of toolSettingsFilePaths() that sets it; nothing
// when none does. Throws odbc::Error for a file on the way that cannot be used.
std::optional<Setting> firstToolSetting(const QString &section, const QString &key);

// Text for a value that reads back as value under the rules above.
QString quotedSettingsValue(const QString &value);
