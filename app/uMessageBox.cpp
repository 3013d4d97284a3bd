#include "app/uMessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

TMessageBoxHandler &CurrentHandler()
{
    static TMessageBoxHandler Handler;
    return Handler;
}

// Text whose every line begins with a left-to-right mark, which shows nothing. The box lays each
// line out by the first letter that has a direction: a line that begins with a Hebrew or Arabic
// file name would be turned around ("txt：未开始下载.שלום") and moved to the right edge. The
// grids lay their cells out left to right, and the box's lines read as they do.
QString LeftToRightLines(const QString &Text)
{
    const QChar Mark(0x200E);
    QString Marked = Mark + Text;
    Marked.replace(QLatin1Char('\n'), QStringLiteral("\n") + Mark);
    return Marked;
}

bool ShowRealBox(QWidget *Parent, const TMessageBoxRequest &Request)
{
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
    switch (Request.Kind) {
    case TMessageBoxKind::Hint:
        Icon = QMessageBox::Information;
        break;
    case TMessageBoxKind::HintOkCancel:
        Icon = QMessageBox::Information;
        Buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case TMessageBoxKind::Plain:
        break;
    case TMessageBoxKind::Error:
        Icon = QMessageBox::Critical;
        break;
    }
    QMessageBox Box(Icon, Request.Caption, LeftToRightLines(Request.Text), Buttons, Parent);
    // Texts quote file names, group names and answers of the server: shown as the characters they
    // are, never as markup (which could load images or make a name look like another).
    Box.setTextFormat(Qt::PlainText);
    Box.setDefaultButton(QMessageBox::Ok);
    return Box.exec() == QMessageBox::Ok;
}

bool Show(QWidget *Parent, TMessageBoxKind Kind, const QString &Caption, const QString &Text)
{
    const TMessageBoxRequest Request{Kind, Caption, Text};
    // A copy, so that a handler that replaces itself while it runs is not destroyed under it.
    const TMessageBoxHandler Handler = CurrentHandler();
    return Handler ? Handler(Parent, Request) : ShowRealBox(Parent, Request);
}

QString HintCaption()
{
    return QStringLiteral("提示");
}

} // namespace

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler)
{
    TMessageBoxHandler Previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(Handler);
    return Previous;
}

void ShowHint(QWidget *Parent, const QString &Text)
{
    Show(Parent, TMessageBoxKind::Hint, HintCaption(), Text);
}

bool ConfirmHint(QWidget *Parent, const QString &Text)
{
    return Show(Parent, TMessageBoxKind::HintOkCancel, HintCaption(), Text);
}

void ShowPlainMessage(QWidget *Parent, const QString &Text)
{
    Show(Parent, TMessageBoxKind::Plain, QGuiApplication::applicationDisplayName(), Text);
}

void ShowErrorMessage(QWidget *Parent, const QString &Text)
{
    Show(Parent, TMessageBoxKind::Error, QGuiApplication::applicationDisplayName(), Text);
}
