#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The files under root, written at or after since, that hold secret in UTF-8 or in
// UTF-16. The data directories of database servers are left out, and so are the
// settings files the test itself wrote the secret into.
QStringList filesHoldingSecret(const QString &secret, const QString &root, const QDateTime &since,
                               const QStringList &writtenByTheTest);
