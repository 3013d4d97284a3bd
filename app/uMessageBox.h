#pragma once

#include <QString>

#include <functional>

class QWidget;

// The message boxes of the program. Every box is modal and returns when the user closes it.
enum class TMessageBoxKind {
    Hint,         // caption "提示", information icon, OK
    HintOkCancel, // caption "提示", information icon, OK and Cancel
    Plain,        // caption the application title, no icon, OK
    Error,        // the general error report: caption the application title, error icon, OK
};

struct TMessageBoxRequest
{
    TMessageBoxKind Kind;
    QString Caption;
    QString Text;
};

// Shows one box and says whether the user went on with OK. Tests put their own in place of
// the real boxes so that a flow can run without a user.
using TMessageBoxHandler = std::function<bool(QWidget *Parent, const TMessageBoxRequest &Request)>;

// Puts Handler in place of the real boxes and returns the one it replaces; an empty handler
// brings the real boxes back.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

// "提示" with the information icon and an OK button.
void ShowHint(QWidget *Parent, const QString &Text);
// "提示" with the information icon, OK and Cancel; true only when the user chose OK.
bool ConfirmHint(QWidget *Parent, const QString &Text);
// A plain box under the application title.
void ShowPlainMessage(QWidget *Parent, const QString &Text);
// The box of the general error report.
void ShowErrorMessage(QWidget *Parent, const QString &Text);
