// Program start-up: the application object, the two windows, the message loop.
#include "app/uAppConsts.h"
#include "app/uApplication.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"
#include "platform/browser/TEmbeddedWB.h"

int main(int argc, char *argv[])
{
    // The sign-in window's browser engine reads its switches when it starts, before the
    // application object exists.
    TEmbeddedWB::PrepareEngine();
    TApplication Application(argc, argv);

    // Every top-level window gets a taskbar button of its own here, the main window included;
    // nothing to ask for.

    // The main window is the first window created, so it is the application's main window;
    // it sets its own caption and the application title while it is created.
    TFrmMain FrmMain(QString::fromLatin1(GROUP_WEB_HOST));

    // The sign-in window, hidden: its creation starts loading the group space's home page.
    // It is the main window's child, so it lives until the program ends and goes with it.
    FrmMain.FrmLogin = new TFrmLogin(FrmMain, &FrmMain);

    FrmMain.show(); // opens maximised: the window asks for that state itself
    return Application.exec();
}
