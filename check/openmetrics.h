#pragma once

#include "checkanswer.h"

#include <QString>

// The answer in the text format of node_exporter's textfile collector: each step's seconds,
// the state, and when the run ended, labelled by path (the settings file) and channel.
QByteArray openMetricsText(const CheckAnswer &answer, const QString &path, qint64 endedSeconds);

// Writes text to fileName whole or not at all: beside it first, then renamed over it, so
// that the collector never reads half a file. An empty string, or why it could not.
QString writeAtomically(const QString &fileName, const QByteArray &text);
