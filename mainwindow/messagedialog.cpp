#include "messagedialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// A label breaks lines only between words and cannot scroll, so a word wider than the box,
// or a message taller than the screen, would lose its end. A read-only view shows the
// text instead: as wide as the text up to half the screen, breaking inside a word only
// where it does not fit, and scrolling beyond half the screen's height.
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
    view->setAccessibleName(text);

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

// The style's icon, at the size the style gives message boxes' icons.
QLabel *iconLabel(QStyle::StandardPixmap picture, QWidget *box)
{
    auto *icon = new QLabel(box);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    icon->setPixmap(box->style()
                        ->standardIcon(picture, nullptr, box)
                        .pixmap(QSize(size, size), box->devicePixelRatioF()));
    return icon;
}

// The box the platform's message box would show, built from public parts so that no update
// of the toolkit can take it apart: icon at the top left, a small indent, the text, and
// one OK button across the bottom.
class MessageDialog : public QDialog
{
public:
    MessageDialog(QStyle::StandardPixmap icon, const QString &objectName, const QString &text)
        : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    {
        setObjectName(objectName);
        setWindowTitle(QApplication::applicationDisplayName());
        setAccessibleDescription(text);
        setModal(true);
        auto *grid = new QGridLayout(this);
        grid->addWidget(iconLabel(icon, this), 0, 0, 2, 1, Qt::AlignTop);
        grid->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1, 2, 1);
        grid->addWidget(wholeTextView(text, this), 0, 2);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        grid->addWidget(buttons, 2, 0, 1, grid->columnCount());
        grid->setSizeConstraint(QLayout::SetNoConstraint);
    }

protected:
    // As small as its content allows, and wide enough for the caption to be read.
    void showEvent(QShowEvent *event) override
    {
        layout()->activate();
        const QFontMetrics caption(QApplication::font("QMdiSubWindowTitleBar"));
        const int captionWidth = std::min(caption.horizontalAdvance(windowTitle()) + 50,
                                          screen()->availableGeometry().width());
        const int width = std::max(layout()->totalMinimumSize().width(), captionWidth);
        setFixedSize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                          : layout()->totalMinimumSize().height());
        // The alert event: what makes a screen reader speak the box as it opens.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
        QDialog::showEvent(event);
    }
};

// Screen readers speak an alert with its description when it opens, as they do the
// platform's message box; a plain dialog would be read as its caption and its button.
QAccessibleInterface *alertInterface(const QString &, QObject *object)
{
    if (auto *box = dynamic_cast<MessageDialog *>(object))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

void showMessageDialog(QStyle::StandardPixmap icon, const QString &objectName, const QString &text)
{
    [[maybe_unused]] static const bool alertsInstalled = (QAccessible::installFactory(alertInterface), true);
    MessageDialog box(icon, objectName, text);
    box.exec();
}
