#pragma once

#include "odbcerror.h"

#include <QCoreApplication>
#include <QString>

// The translation context of the tool's explanations, in every file that words them.
struct Explain
{
    Q_DECLARE_TR_FUNCTIONS(Explain)
};

namespace explain {

// The path and the layer in the reader's words: "the direct connection to the database",
// "login"; the code itself for one this version does not know.
QString pathWords(const QString &path);
QString layerWords(const QString &layer);

// The explanation as the error box shows it after the failure's own words; empty for an
// empty one.
QString explanationText(const odbc::Explanation &explanation);

} // namespace explain
