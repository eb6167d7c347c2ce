#pragma once

#include <QString>

// The well-known bus names under which an application server answers. A class
// identifier and a program identifier each map to one name:
//   {AAD8F758-EC3F-454C-9341-1C94CD61AF7B} -> org.testtool.AppServer.Class.AAD8F758_EC3F_454C_9341_1C94CD61AF7B
//   quenbrix001.quenbrixdata001            -> org.testtool.AppServer.ProgId.quenbrix001.quenbrixdata001
// Every character other than A-Z, a-z, 0-9 and "_" becomes "_", and an element that
// would start with a digit or be empty gets a leading "_". A class identifier loses one
// pair of enclosing braces and is upper-cased; a program identifier is lower-cased and
// keeps its dots as element separators.
namespace busnames {

QString forClassId(const QString &classId);
QString forProgId(const QString &progId);

// Where the server object lives; its interface is named in the XML beside this file.
inline constexpr char objectPath[] = "/org/testtool/AppServer";

} // namespace busnames
