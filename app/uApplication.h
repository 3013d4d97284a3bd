#pragma once

#include <QApplication>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <utility>

class TFrmMain;

// The application object. Every event of the program is delivered through notify(), so this
// is where an error that escapes a handler is caught: the handler ends, the general error
// report shows the error's text in a message box, and the program goes on with the next event.
// (Qt cannot let an exception cross its event loop, so it has to be stopped here.)
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Also puts Qt's own texts (the standard buttons "确定" and "取消", the file dialog) into
    // Chinese, the language of the program's windows; where Qt's Chinese translation is not
    // installed the program goes on with Qt's English texts.
    TApplication(int &argc, char **argv);

    bool notify(QObject *Receiver, QEvent *Event) override;

    // The general error report. One report box is shown at a time: errors raised while it is
    // up (a timer or a repaint that keeps failing) are shown after it, each distinct text once,
    // instead of stacking boxes without end.
    void ShowException(const QString &Text);

    // Text for an exception in flight, whatever its type. Call only inside a catch block.
    static QString CurrentExceptionText();
    // Reports the exception in flight through the general error report. Call only inside a
    // catch block.
    static void HandleException();

private:
    // False when the translation is not installed. Once loaded, a further call changes nothing.
    bool InstallQtTranslation();

    QTranslator FQtTranslation;
    bool FReporting = false;
    QString FShowing;
    QStringList FPending;
};

// The program from its start to its end, as main runs it: the sign-in window's browser engine
// prepared, the application object, the main window for the group space at Host (the first
// window, so the application's main window), the hidden sign-in window, which starts loading the
// home page, and the message loop until the main window is closed; gives the loop's exit code.
// Started, when given, runs once the loop runs, with the main window shown: tests look at the
// program as it started through it, and end the loop (QCoreApplication::exit).
int RunTolvane(int &argc, char **argv, const QString &Host,
               const std::function<void(TFrmMain &)> &Started = {});

// Wraps an event handler so that an error escaping it is reported where it arises. notify()
// catches it too, but only after it has unwound through Qt's widget code, which is built
// without exception support and so leaves its own frames without clean-up; handlers that are
// connected to signals go through this instead, and notify() stays the net for the rest.
template <typename THandler>
auto Guarded(THandler Handler)
{
    return [Handler = std::move(Handler)](auto &&...Args) {
        try {
            Handler(std::forward<decltype(Args)>(Args)...);
        } catch (...) {
            TApplication::HandleException();
        }
    };
}
