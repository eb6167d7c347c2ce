#pragma once

#include <QString>

// The executable's file name, cut at its first ".", in capitals and small letters:
// ".../TESTTOOL" gives "Testtool", ".../my.tool.exe" gives "My".
QString applicationTitle(const QString &executablePath);
