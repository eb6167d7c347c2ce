#pragma once

#include <QString>

class QTextDocument;

// The first line of document, laid out as its view lays it out, that is wider than
// width, described; empty when every line fits.
QString lineWiderThan(QTextDocument *document, int width);
