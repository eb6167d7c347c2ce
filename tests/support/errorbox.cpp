#include "errorbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

ErrorBox clickAndReadErrorBox(QAbstractButton *button)
{
    ErrorBox seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.shown)
            return;
        seen = {true, box->windowTitle(), box->text(), box->icon(),
                static_cast<int>(box->buttons().size()), box->standardButtons()};
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}
