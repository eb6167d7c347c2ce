#include "errorbox.h"

#include "textlayout.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// Whether the line of the character at position is inside the view once scrolled to value.
bool inViewAfterScrolling(QTextEdit *view, int value, int position)
{
    view->verticalScrollBar()->setValue(value);
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    const QRect line = view->cursorRect(cursor);
    return line.top() >= 0 && line.bottom() <= view->viewport()->rect().bottom();
}

// The message box icon whose picture, as the style draws it, the box shows; NoIcon when
// it shows none of them.
QMessageBox::Icon shownIcon(const QWidget &box)
{
    const std::pair<QMessageBox::Icon, QStyle::StandardPixmap> kinds[] = {
        {QMessageBox::Information, QStyle::SP_MessageBoxInformation},
        {QMessageBox::Warning, QStyle::SP_MessageBoxWarning},
        {QMessageBox::Critical, QStyle::SP_MessageBoxCritical},
        {QMessageBox::Question, QStyle::SP_MessageBoxQuestion}};
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        const QPixmap shown = label->pixmap();
        if (!label->isVisible() || shown.isNull())
            continue;
        for (const auto &[icon, picture] : kinds) {
            const QPixmap drawn = box.style()->standardIcon(picture, nullptr, &box)
                                      .pixmap(shown.deviceIndependentSize().toSize(), shown.devicePixelRatio());
            if (drawn.toImage() == shown.toImage())
                return icon;
        }
    }
    return QMessageBox::NoIcon;
}

QString unreadablePart(const QWidget &box)
{
    if (!box.screen()->availableGeometry().contains(box.frameGeometry()))
        return QStringLiteral("the box reaches beyond the screen");
    auto *view = box.findChild<QTextEdit *>();
    if (!view || !view->isVisible())
        return QStringLiteral("no text view is shown");
    if (!box.rect().contains(QRect(view->mapTo(&box, QPoint(0, 0)), view->size())))
        return QStringLiteral("the box cuts the text view off");
    if (const QString wide = lineWiderThan(view->document(), view->viewport()->width()); !wide.isEmpty())
        return wide;
    // A long text is laid out a piece at a time, and the scroll range follows: lay it out
    // to its end and let the range catch up, as it has by the time a user scrolls there.
    view->document()->documentLayout()->blockBoundingRect(view->document()->lastBlock());
    QCoreApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    if (!inViewAfterScrolling(view, bar->minimum(), 0))
        return QStringLiteral("the text's start is out of view");
    if (!inViewAfterScrolling(view, bar->maximum(), view->document()->characterCount() - 1))
        return QStringLiteral("the text's end cannot be scrolled to");
    if (bar->maximum() > bar->minimum() && !bar->isVisible())
        return QStringLiteral("the text scrolls without a scroll bar");
    bar->setValue(bar->minimum());
    return {};
}

// The window's boxes: the error box, and the box of warnings beside a success.
const QStringList boxNames{QStringLiteral("errorBox"), QStringLiteral("warningsBox")};

// Reads the first error box that opens while run() runs, and presses its OK button;
// run() is handed what has been read so far.
ErrorBox readErrorBoxDuring(const std::function<void(const ErrorBox &)> &run)
{
    ErrorBox seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !boxNames.contains(box->objectName()) || seen.shown)
            return;
        const auto *view = box->findChild<QTextEdit *>();
        const auto *buttons = box->findChild<QDialogButtonBox *>();
        QAbstractButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        seen = {true,
                box->windowTitle(),
                view ? view->toPlainText() : QString(),
                shownIcon(*box),
                static_cast<int>(box->findChildren<QAbstractButton *>().size()),
                QMessageBox::StandardButtons(buttons ? buttons->standardButtons().toInt() : 0),
                unreadablePart(*box),
                ok ? ok->text() : QString()};
        if (ok)
            ok->click();
        else
            box->close();
    });
    poll.start();
    run(seen);
    awaitCalls();
    return seen;
}

} // namespace

void awaitCalls()
{
    // The call's end wakes the loop; a box it brings is read by the poll meanwhile.
    while (TForm1::callsRunning() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ErrorBox runAndReadErrorBox(const std::function<void()> &run)
{
    return readErrorBoxDuring([&run](const ErrorBox &) { run(); });
}

ErrorBox clickAndReadErrorBox(QAbstractButton *button)
{
    return readErrorBoxDuring([button](const ErrorBox &) { QTest::mouseClick(button, Qt::LeftButton); });
}

ErrorBox waitAndReadErrorBox(int timeoutMs)
{
    return readErrorBoxDuring(
        [timeoutMs](const ErrorBox &seen) { (void)QTest::qWaitFor([&] { return seen.shown; }, timeoutMs); });
}
