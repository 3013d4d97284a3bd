#pragma once

#include "ui_uFormLogin.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

class TFrmMain;

// The sign-in window: the group space's home page in an embedded browser, where the user signs
// in, and the button "登录好了" that takes the page's cookies into the main window's cookie list
// and closes the window with OK. Created hidden once at start-up, it lives for the whole run
// and is shown modally by the main window's sign-in button; its browser keeps its page and its
// own sign-in state in between.
//
// The controls of the form description (WebBrowser1, StatusBar1, BtnLoginDone) are fields of
// the window through Ui::TFrmLogin; the window owns them.
class TFrmLogin : public QDialog, public Ui::TFrmLogin
{
    Q_OBJECT

public:
    // Takes the group space's host from MainForm, whose COOKIE the sign-in writes. Starts
    // loading the home page at once.
    explicit TFrmLogin(TFrmMain &MainForm, QWidget *Parent = nullptr);
    ~TFrmLogin() override;

    // The group space's home page: plain HTTP to its host, path "/".
    const QString &HomeAddress() const { return FHomeAddress; }

    QList<QIcon> il1; // images that no control shows

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void WebBrowser1StatusTextChange(const QString &Text);
    void FormCreate();
    void FormShow();
    void BtnLoginDoneClick();
    void WebBrowser1TitleChange(const QString &Text);

    void PlaceWindow();

    TFrmMain &FMainForm;
    QString FHomeAddress;
};
