#include "applysettings.h"
#include "startup.h"
#include "tform1.h"
#include "waitingcall.h"
#include "windowcommandline.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    readCommandLineBeforeDisplay(argc, argv);
    QApplication app(argc, argv);
    setUpApplication();
    readCommandLine(QApplication::arguments());
    TForm1 Form1;
    applySettings(Form1);
    Form1.show();
    const int status = app.exec();
    // A call stopped waiting for may still be inside a driver that does not answer: the
    // process ends without it, and the database undoes what it had not committed.
    if (WaitingCall::unseenCallsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
