// clickonce appserver|direct PARTNUMBER: opens the window as the program does, types the
// part number, says "ready", waits for a line on its standard input, clicks the channel's
// button once and prints what the error box said, or nothing. Lets a test start two
// instances of the tool and have them click at once.
#include "errorbox.h"
#include "startup.h"
#include "tadoquery.h"
#include "tform1.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: clickonce appserver|direct PARTNUMBER\n", stderr);
        return 2;
    }
    TForm1 form;
    applyDirectSettings(form.ADOQuery1);
    form.Edit1->setText(args.at(2));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const ErrorBox box = clickAndReadErrorBox(args.at(1) == QLatin1String("appserver") ? form.Button1 : form.Button2);
    std::cout << box.text.toStdString() << std::flush;
    return 0;
}
