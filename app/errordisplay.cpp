#include "errordisplay.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// QMessageBox's label breaks lines only between words and cannot scroll, so a word wider
// than the box, or a message taller than the screen, would lose its end. A read-only view
// takes the label's place: as wide as the text up to half the screen, breaking inside a
// word only where it does not fit, and scrolling beyond half the screen's height.
QTextEdit *wholeTextView(const QString &text, QWidget *box)
{
    auto *view = new QTextEdit(box);
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->document()->setDocumentMargin(0);
    view->setPlainText(text);

    // Measured on a document of its own: the view's follows the view's current width.
    QTextDocument measure;
    measure.setDefaultFont(view->font());
    measure.setDefaultTextOption(view->document()->defaultTextOption());
    measure.setDocumentMargin(0);
    measure.setPlainText(text);
    const QRect screen = box->screen()->availableGeometry();
    const int widthLimit = std::min(screen.width() / 2, 80 * view->fontMetrics().averageCharWidth());
    const int width = std::min(static_cast<int>(std::ceil(measure.idealWidth())), widthLimit);
    measure.setTextWidth(width);
    const int height = static_cast<int>(std::ceil(measure.size().height()));
    const int heightLimit = screen.height() / 2;
    if (height <= heightLimit) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFixedSize(width, height);
    } else {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setFixedSize(width + view->verticalScrollBar()->sizeHint().width(), heightLimit);
    }
    return view;
}

void showTextWhole(QMessageBox &box)
{
    QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    delete box.layout()->replaceWidget(label, wholeTextView(box.text(), &box));
    label->hide();
}

} // namespace

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > '.')
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), withFullStop(message),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    showTextWhole(box);
    box.exec();
}
