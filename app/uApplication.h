#pragma once

#include <QApplication>
#include <QStringList>
#include <QTranslator>

#include <utility>

// The application object. Every event of the program is delivered through notify(), so this
// is where an error that escapes a handler is caught: the handler ends, the general error
// report shows the error's text in a message box, and the program goes on with the next event.
// (Qt cannot let an exception cross its event loop, so it has to be stopped here.)
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    // Qt's own texts (the standard buttons "确定" and "取消", the file dialog) in Chinese, the
    // language of the program's windows. False when Qt's Chinese translation is not installed;
    // the program then goes on with Qt's English texts. The constructor calls it; once
    // loaded, a further call changes nothing.
    bool InstallQtTranslation();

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
    QTranslator FQtTranslation;
    bool FReporting = false;
    QString FShowing;
    QStringList FPending;
};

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
