// Program start-up: the application object, the two windows, the message loop.
#include "app/uAppConsts.h"
#include "app/uApplication.h"
#include "app/uFormMain.h"

int main(int argc, char *argv[])
{
    // The sign-in window's browser shares its graphics context with the rest of the program;
    // the engine needs this decided before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication Application(argc, argv);

    // Every top-level window gets a taskbar button of its own here, the main window included;
    // nothing to ask for.

    // The main window is the first window created, so it is the application's main window;
    // it sets its own caption and the application title while it is created.
    TFrmMain FrmMain(QString::fromLatin1(GROUP_WEB_HOST));

    // The sign-in window TFrmLogin is created here, hidden, once the sign-in is built: its
    // creation starts loading the group space's home page, and it lives until the program ends.

    FrmMain.show(); // opens maximised: the window asks for that state itself
    return Application.exec();
}
