#pragma once

#include "stepreport.h"
#include "thresholds.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One thing said about a channel's path under -v: "database product" = "PostgreSQL".
struct PathFact
{
    QString channel;
    QString name;
    QString value;
};

// The answer of one run: every step of every channel, in order.
struct CheckAnswer
{
    QString name;
    // The channels tried, each one's part number, and the steps of each: the performance
    // labels, the same every run.
    QStringList channels;
    QStringList numbers;
    QStringList stepNames;
    // What each channel reaches, in the first line: "testdb at 127.0.0.1:5432".
    QStringList targets;
    QList<StepReport> steps;
    double milliseconds = 0;
    Thresholds warning;
    Thresholds critical;
    // The channels after which the check's row may be left in TEST_P.
    QStringList rowsMayRemain;
    // -v: what the path is.
    QList<PathFact> path;
};

// 0 every channel stored exactly, 1 stored but not exactly (or a warning threshold passed),
// 2 a channel failed (or a critical threshold passed), 3 stopped by a signal.
int exitStatus(const CheckAnswer &answer);

// The first line, as monitoring plugins print it:
// "TESTTOOL OK - direct stored exactly on … | time=9.3ms;;;0 direct_open=2.1ms;;;0 …".
QString monitoringLine(const CheckAnswer &answer);

// The monitoring line, then one line for each step, 4 KB at most.
QByteArray textAnswer(const CheckAnswer &answer);
// One JSON object, for programs.
QByteArray jsonAnswer(const CheckAnswer &answer);

// When the check could not run: the reason, as text or JSON, for exit status 3.
QByteArray notRunAnswer(const QString &reason, bool json);
