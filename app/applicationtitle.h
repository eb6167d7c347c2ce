#pragma once

#include <QString>

// The executable's file name, cut at its first ".", every character after the
// first lower-cased: ".../TESTTOOL" gives "Testtool", ".../my.tool.exe" gives "My".
QString applicationTitle(const QString &executablePath);
