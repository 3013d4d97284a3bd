#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The embedded web browser: one page in a view that fills the widget.
//
// It keeps nothing on disk: the page runs in a profile of its own that is off the record, so
// cookies, cache and whatever the page stores live in memory for the life of the widget.
// The page cannot open windows of its own (pop-ups, links aimed at a new window, the
// new-window command): such requests are dropped. Its own dialogs (alert, confirm, prompt,
// file choice) work as the engine shows them.
class TEmbeddedWB : public QWidget
{
    Q_OBJECT

public:
    // Prepares the engine for this process; call it once before the application object
    // exists (the engine reads its switches when it starts).
    static void PrepareEngine();

    explicit TEmbeddedWB(QWidget *Parent = nullptr);
    ~TEmbeddedWB() override;

    // Starts loading URL; the load goes on in the background.
    void Navigate(const QString &URL);
    // Reloads the page the browser is on.
    void Refresh();
    // The address of the page the browser is on, as text; empty before anything was loaded.
    QString LocationURL() const;
    // Whether the browser holds a document: false until a first address was opened.
    bool HasDocument() const;

    // Runs Script in the window of the current document, with the language named Language,
    // and says whether it ran without failing: false when there is no document, the language
    // is not JavaScript, the script does not parse or raises, or its outcome never arrives
    // (the page's renderer went away). Window messages are dispatched while it waits, so any
    // handler may run meanwhile, this widget's destruction included: callers must check
    // afterwards that what they hold still exists.
    bool ExecScript(const QString &Script, const QString &Language);

    // The current document's cookie string as the page's own script sees it ("a=1; b=2"),
    // or nothing when there is no document or it cannot be read. Waits as ExecScript does.
    std::optional<QString> DocumentCookie();

    // The engine's page and view, for what this class does not wrap.
    QWebEnginePage *Page() const { return FPage.get(); }
    QWebEngineView *View() const { return FView; }

Q_SIGNALS:
    // The text a status bar would show: the address of the link under the mouse (empty when
    // the mouse leaves it), the address being opened while a page loads, empty once it is in.
    void OnStatusTextChange(const QString &Text);
    // The page's title changed.
    void OnTitleChange(const QString &Text);

private:
    // Runs Source in the page's own script world and waits for its completion value.
    // Nothing when the page went away, its renderer ended or no value came in time.
    std::optional<QVariant> Evaluate(const QString &Source);

    // Declared in this order so that the page goes before the profile it runs in.
    std::unique_ptr<QWebEngineProfile> FProfile;
    std::unique_ptr<QWebEnginePage> FPage;
    QWebEngineView *FView; // child widget, freed first in the destructor
};
