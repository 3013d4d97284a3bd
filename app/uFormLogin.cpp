#include "app/uFormLogin.h"

#include "app/uApplication.h"
#include "app/uCookieList.h"
#include "app/uFormMain.h"
#include "app/uMessageBox.h"

#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

namespace {

const char *const CaptionSuffix = " - By Talvik 2015.03";

// Makes the page store its anti-forgery token as the cookie g_tk. It fails on any page whose
// script has no QWT object with that function, which is how a page that is not signed in
// shows itself.
const char *const StoreTokenScript = "document.cookie=\"g_tk=\"+QWT.getACSRFToken();";

} // namespace

TFrmLogin::TFrmLogin(TFrmMain &MainForm, QWidget *Parent)
    : QDialog(Parent)
    , FMainForm(MainForm)
    , FHomeAddress(QStringLiteral("http://") + MainForm.WebHost() + QLatin1Char('/'))
{
    setupUi(this);
    // Fonts in the form description carry point sizes only; the window's font is 11 pixels high.
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPixelSize(11);
    setFont(Font);
    // The button lies over the browser, in its top right corner.
    BtnLoginDone->raise();

    connect(BtnLoginDone, &QPushButton::clicked, this, Guarded([this](bool) { BtnLoginDoneClick(); }));
    connect(WebBrowser1, &TEmbeddedWB::OnStatusTextChange, this,
            Guarded([this](const QString &Text) { WebBrowser1StatusTextChange(Text); }));
    connect(WebBrowser1, &TEmbeddedWB::OnTitleChange, this,
            Guarded([this](const QString &Text) { WebBrowser1TitleChange(Text); }));

    PlaceWindow();
    FormCreate();
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::PlaceWindow()
{
    // Restored, the client area is 531 by 307 pixels, centred over the main window.
    resize(531, 307);
    QRect Frame(QPoint(), size());
    Frame.moveCenter(FMainForm.geometry().center());
    move(Frame.topLeft());
}

void TFrmLogin::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Only a showing that the program asks for; a window coming back from the window
    // system's minimising is not shown anew.
    if (!Event->spontaneous())
        FormShow();
}

void TFrmLogin::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // Anchored to the top and right edges: the button stays in the corner at any size.
    BtnLoginDone->move(width() - BtnLoginDone->width(), 0);
}

void TFrmLogin::keyPressEvent(QKeyEvent *Event)
{
    // Only the button's handler or the window's close command end the sign-in. A dialog would
    // close on Escape, and pages hand back the keys they do not use (Escape in a sign-in form
    // included), so that key is not the window's.
    if (Event->key() == Qt::Key_Escape) {
        Event->ignore();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TFrmLogin::WebBrowser1StatusTextChange(const QString &Text)
{
    StatusBar1->showMessage(Text);
}

void TFrmLogin::FormCreate()
{
    setResult(0);
    WebBrowser1->Navigate(FHomeAddress);
}

void TFrmLogin::FormShow()
{
    // The browser is left where the user left it; a page other than the home address (by its
    // text) is reloaded, not replaced by the home page.
    if (WebBrowser1->LocationURL() != FHomeAddress)
        WebBrowser1->Refresh();
}

void TFrmLogin::BtnLoginDoneClick()
{
    const QPointer<TFrmLogin> Self(this);
    const bool WasShown = isVisible();
    const bool Ran = WebBrowser1->ExecScript(QString::fromLatin1(StoreTokenScript),
                                             QStringLiteral("javascript"));
    // The script's wait dispatched messages: the window may be gone, or closed by the user,
    // whose choice stands.
    const auto Gone = [&] { return !Self || (WasShown && !isVisible()); };
    if (Gone())
        return;
    std::optional<QString> Cookie;
    if (Ran) {
        Cookie = WebBrowser1->DocumentCookie();
        if (Gone())
            return;
    }
    if (!Cookie) {
        ShowPlainMessage(this, QStringLiteral("请先登录后再按按钮！"));
        return;
    }
    // One cookie a line; every line but the first keeps the blank that followed its ";".
    FMainForm.COOKIE = CookieStringToList(*Cookie);
    accept();
}

void TFrmLogin::WebBrowser1TitleChange(const QString &Text)
{
    setWindowTitle(Text + QLatin1String(CaptionSuffix));
}
