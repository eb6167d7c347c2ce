// bench_growth: the cost per byte of one "ADO ADD" click for part names of 10 B to 10 MB, of
// words and blanks and of one unbroken word, on the platform given (QT_QPA_PLATFORM; offscreen
// when unset) with no connection configured. The direct channel then fails
// at once with "Missing Connection or ConnectionString", so a click is exactly the
// composition and both entries in Memo1, up to their layout and paint. Button2Click is
// called directly, the error caught here: clicking would add the error box, a constant
// that would only blur the per-byte figures.
#include "odbcerror.h"
#include "startup.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

const QString expectedError = QStringLiteral("Missing Connection or ConnectionString");

// The sizes take turns, a few clicks each per round, so that all see the same machine.
constexpr int rounds = 5;

// Words, blanks and an apostrophe, so that quoting doubles something and the box can wrap;
// or one word without a blank, as a pasted hash or base64 text is.
enum class Kind { Words, UnbrokenWord };

// One size and kind of part name and the cost per byte of each of its clicks.
struct Series
{
    const char *label;
    qsizetype bytes;
    Kind kind;
    std::vector<double> perByte;

    // Small names get more clicks, so that their median rests on enough of them.
    int clicksPerRound() const { return int(std::clamp<qsizetype>(6'000'000 / bytes, 1, 40)); }
    double median() const
    {
        std::vector<double> sorted = perByte;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

QString partName(qsizetype bytes, Kind kind)
{
    const QString text = kind == Kind::Words ? QStringLiteral("2' elbow, steel pipe ") : QStringLiteral("9f86d081'e");
    return text.repeated(bytes / text.size() + 1).left(bytes);
}

const char *kindName(Kind kind)
{
    return kind == Kind::Words ? "words" : "unbroken word";
}

double clickNanoseconds(TForm1 &window)
{
    QElapsedTimer timer;
    timer.start();
    try {
        window.Button2Click(window.Button2);
        qFatal("the click reached a database; no connection must be configured");
    } catch (const odbc::Error &error) {
        if (error.message() != expectedError)
            qFatal("unexpected failure: %s", qPrintable(error.message()));
    }
    QApplication::processEvents();
    return double(timer.nsecsElapsed());
}

void clickRound(TForm1 &window, Series &series, int round)
{
    window.Edit2->setText(partName(series.bytes, series.kind));
    if (window.Edit2->text().size() != series.bytes)
        qFatal("Edit2 holds %lld of %lld characters", qlonglong(window.Edit2->text().size()), qlonglong(series.bytes));
    // The field lays out and paints the name it was given before the click, as it does when
    // a user pastes one: that is no part of the click, and a size with one click a round
    // would otherwise pay it on every click.
    QApplication::processEvents();
    for (int click = 0; click < series.clicksPerRound(); ++click) {
        window.Edit1->setText(QStringLiteral("G%1-%2").arg(round).arg(click));
        series.perByte.push_back(clickNanoseconds(window) / double(series.bytes));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();
    TForm1 window;
    std::vector<Series> series;
    for (const Kind kind : {Kind::Words, Kind::UnbrokenWord}) {
        for (const auto &[label, bytes] : std::initializer_list<std::pair<const char *, qsizetype>>{
                 {"10 B", 10}, {"1 KB", 1000}, {"100 KB", 100'000}, {"1 MB", 1'000'000}, {"10 MB", 10'000'000}})
            series.push_back({label, bytes, kind, {}});
    }
    window.show();
    QApplication::processEvents();

    for (int round = 0; round < rounds; ++round)
        for (Series &size : series)
            clickRound(window, size, round);
    const QByteArray platform = QGuiApplication::platformName().toUtf8();
    for (const Series &size : series) {
        // Each kind against its own 100 KB.
        const auto reference = std::find_if(series.begin(), series.end(),
                                            [&](const Series &s) { return s.kind == size.kind && s.bytes == 100'000; });
        std::printf("result\tgrowth on %s, %s, %s part name, per byte against 100 KB\t%.1f ns/B, %.1f ms a click\t%.2f\t%s\n",
                    platform.constData(), kindName(size.kind), size.label, size.median(),
                    size.median() * double(size.bytes) / 1e6, size.median() / reference->median(),
                    size.bytes == 10'000'000 ? "<= 2.00" : "-");
    }
    return 0;
}
