#pragma once

#include "odbcerror.h"

#include <QString>

namespace explain {

// The path and the layer in the reader's words: "the direct connection to the database",
// "login"; the code itself for one this version does not know.
QString pathWords(const QString &path);
QString layerWords(const QString &layer);

// The explanation as the error box shows it after the failure's own words; empty for an
// empty one.
QString explanationText(const odbc::Explanation &explanation);

} // namespace explain
