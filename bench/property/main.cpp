// bench_compositionproperty [CASES [SEED]]: the composition property of the suite's
// tst_compositionproperty, on CASES generated pairs of part number and part name
// (default 20000; seed from the clock unless given). Each violation is printed as a row
// to add to that test's corpus; the exit status is 1 when there was one.
#include "compositionjudge.h"
#include "partgenerator.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

// The text as a C++ literal, so that a found case can be pasted into the corpus.
QString literal(const QString &text)
{
    QString out = QStringLiteral("u\"");
    for (const char32_t code : text.toUcs4()) {
        if (code == '"' || code == '\\')
            out += QLatin1Char('\\') + QChar(code);
        else if (code >= 0x20 && code < 0x7F)
            out += QChar(code);
        else
            out += QStringLiteral("\\U%1").arg(uint(code), 8, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

struct Tally
{
    int violations = 0;
    int refusals = 0;
};

void judge(Tally &tally, const QString &partNumber, const QString &partName)
{
    for (const Composition composition : {Composition::AppServer, Composition::Direct}) {
        const Judgement judgement = judgeComposition(composition, partNumber, partName);
        if (judgement.violation.isEmpty()) {
            tally.refusals += judgement.outcome == Judgement::Refused;
            continue;
        }
        ++tally.violations;
        std::printf("violation (%s): %s\n  part number %s\n  part name   %s\n",
                    composition == Composition::AppServer ? "application server" : "direct",
                    qPrintable(judgement.violation), qPrintable(literal(partNumber)), qPrintable(literal(partName)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cases = args.size() > 1 ? args.at(1).toInt() : 20000;
    const quint32 seed = args.size() > 2 ? args.at(2).toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());

    PartGenerator generator(seed);
    Tally tally;
    for (int i = 0; i < cases; ++i) {
        const QString partNumber = generator.next();
        judge(tally, partNumber, generator.next());
    }
    std::printf("result\tcomposition property, %d cases, seed %u\t%d refusals (inputs with NUL)\t%d\t= 0\n",
                cases, seed, tally.refusals, tally.violations);
    return tally.violations == 0 ? 0 : 1;
}
