#include "app/uApplication.h"

#include "platform/browser/TEmbeddedWB.h"
#include "platform/core/Exception.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"
#include "app/uMessageBox.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTimer>

#include <exception>

namespace {

// The windows ask for the font "宋体". Where it is missing (any Linux desktop) the captions and
// the Latin text should still come out in one CJK face rather than in whatever the font
// matcher picks for an unknown name; the set-up script installs WenQuanYi Micro Hei.
void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Zen Hei")});
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    InstallFontSubstitutions();
    InstallQtTranslation();
}

bool TApplication::InstallQtTranslation()
{
    // Whatever the user's locale: the windows speak Chinese, and so must the buttons in them.
    if (!FQtTranslation.isEmpty())
        return true;
    if (!FQtTranslation.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(&FQtTranslation);
    return true;
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleException();
    }
    return false;
}

QString TApplication::CurrentExceptionText()
{
    try {
        throw;
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void TApplication::HandleException()
{
    const QString Text = CurrentExceptionText();
    if (auto *Application = qobject_cast<TApplication *>(QCoreApplication::instance()))
        Application->ShowException(Text);
    else
        ShowErrorMessage(QApplication::activeWindow(), Text);
}

void TApplication::ShowException(const QString &Text)
{
    if (FReporting) {
        if (Text != FShowing && !FPending.contains(Text))
            FPending.append(Text);
        return;
    }
    FReporting = true;
    struct TReset
    {
        TApplication *App;
        ~TReset()
        {
            App->FReporting = false;
            App->FShowing.clear();
            App->FPending.clear();
        }
    } Reset{this};

    FShowing = Text;
    for (;;) {
        ShowErrorMessage(activeWindow(), FShowing);
        if (FPending.isEmpty())
            break;
        FShowing = FPending.takeFirst();
    }
}

int RunTolvane(int &argc, char **argv, const QString &Host, const std::function<void(TFrmMain &)> &Started)
{
    // The sign-in window's browser engine reads its switches when it starts, before the
    // application object exists.
    TEmbeddedWB::PrepareEngine();
    TApplication Application(argc, argv);

    // Every top-level window gets a taskbar button of its own here, the main window included;
    // nothing to ask for.

    // The main window is the first window created, so it is the application's main window;
    // it sets its own caption and the application title while it is created.
    TFrmMain FrmMain(Host);

    // The sign-in window, hidden: its creation starts loading the group space's home page.
    // It is the main window's child, so it lives until the program ends and goes with it.
    FrmMain.FrmLogin = new TFrmLogin(FrmMain, &FrmMain);

    FrmMain.show(); // opens maximised: the window asks for that state itself
    if (Started)
        QTimer::singleShot(0, &FrmMain, [&FrmMain, &Started] { Started(FrmMain); });
    return Application.exec();
}
