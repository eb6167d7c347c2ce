#include "startup.h"
#include "tadoquery.h"
#include "tdcomconnection.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    TForm1 Form1;
    applyDirectSettings(Form1.ADOQuery1);
    applyAppServerSettings(Form1.DCOMConnection1);
    Form1.show();
    return app.exec();
}
