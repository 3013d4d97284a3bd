#include "platform/browser/TEmbeddedWB.h"

#include "platform/core/MessageWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TOLVANE_ADDRESS_SANITIZER
// AddressSanitizer reports a new/delete size mismatch inside the engine's own library each time
// a page is freed, and stops the program there; that code is not ours to change. The one check
// is off in programs that embed the browser (ASAN_OPTIONS still overrides it); every other
// check stays on.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// What a wrapped script gives back when it ran to its end; anything else means it failed.
const QString RanMarker = QStringLiteral("TEmbeddedWB.ran");

// How long a script's outcome may take before it counts as lost. The engine answers every
// script unless the page's renderer goes away in between (a crash, or the page moving to
// another process); without a limit such a loss would hold the caller's wait for ever.
constexpr qint64 ScriptAnswerLimitMs = 30000;

// A page that opens no window of its own: pop-ups, links aimed at a new window and the
// new-window command all ask the page for one, and get none.
class TSingleWindowPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

QString JsStringLiteral(const QString &Text)
{
    // The marker is plain ASCII without quotes or backslashes.
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

bool IsRanMarker(const QVariant &Value)
{
    return Value.typeId() == QMetaType::QString && Value.toString() == RanMarker;
}

} // namespace

void TEmbeddedWB::PrepareEngine()
{
    // The engine's sandbox cannot start for the root user and then ends the whole program.
    // Root runs happen in build and test containers only, so the sandbox is switched off for
    // that case alone; every ordinary user keeps it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine shares its graphics context with the rest of the program; this must be
    // decided before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TEmbeddedWB::TEmbeddedWB(QWidget *Parent)
    : QWidget(Parent)
    // A profile without a storage name is off the record: nothing of it reaches the disk.
    , FProfile(std::make_unique<QWebEngineProfile>())
    , FPage(std::make_unique<TSingleWindowPage>(FProfile.get()))
    , FView(new QWebEngineView(this))
{
    FProfile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    FView->setPage(FPage.get());
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FView);
    setFocusProxy(FView);

    QWebEnginePage *Page = FPage.get();
    connect(Page, &QWebEnginePage::titleChanged, this, &TEmbeddedWB::OnTitleChange);
    connect(Page, &QWebEnginePage::linkHovered, this,
            [this](const QString &Url) { Q_EMIT OnStatusTextChange(Url); });
    connect(Page, &QWebEnginePage::loadStarted, this,
            [this] { Q_EMIT OnStatusTextChange(FPage->requestedUrl().toString()); });
    connect(Page, &QWebEnginePage::loadFinished, this,
            [this] { Q_EMIT OnStatusTextChange(QString()); });
}

TEmbeddedWB::~TEmbeddedWB()
{
    // The view lets go of the page, then the members free the page and last its profile.
    delete FView;
}

void TEmbeddedWB::Navigate(const QString &URL)
{
    FPage->load(QUrl(URL));
}

void TEmbeddedWB::Refresh()
{
    FPage->triggerAction(QWebEnginePage::Reload);
}

QString TEmbeddedWB::LocationURL() const
{
    return FPage->url().toString();
}

bool TEmbeddedWB::HasDocument() const
{
    return !FPage->url().isEmpty();
}

bool TEmbeddedWB::ExecScript(const QString &Script, const QString &Language)
{
    if (Language.compare(QLatin1String("javascript"), Qt::CaseInsensitive) != 0 || !HasDocument())
        return false;
    // The script runs at the top level of the page, as a script element's would, inside a
    // try statement whose value is the marker only when the script ran to its end. A script
    // that raises gives null; one that does not parse takes the wrapper with it and gives no
    // value at all. The line breaks keep a final line comment of the script from swallowing
    // the rest.
    const QString Source = QStringLiteral("try {\n") + Script + QStringLiteral("\n;[")
                           + JsStringLiteral(RanMarker) + QStringLiteral("]\n} catch (e) { null }");
    const std::optional<QVariant> Value = Evaluate(Source);
    // Only locals from here on: the wait may have freed this widget.
    if (!Value)
        return false;
    const QVariantList Items = Value->toList();
    return Value->typeId() == QMetaType::QVariantList && Items.size() == 1 && IsRanMarker(Items[0]);
}

std::optional<QString> TEmbeddedWB::DocumentCookie()
{
    if (!HasDocument())
        return std::nullopt;
    // Reading document.cookie raises on a document that may not have cookies.
    const QString Source = QStringLiteral("try {\n[") + JsStringLiteral(RanMarker)
                           + QStringLiteral(", String(document.cookie)]\n} catch (e) { null }");
    const std::optional<QVariant> Value = Evaluate(Source);
    if (!Value || Value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList Items = Value->toList();
    if (Items.size() != 2 || !IsRanMarker(Items[0]))
        return std::nullopt;
    return Items[1].toString();
}

std::optional<QVariant> TEmbeddedWB::Evaluate(const QString &Source)
{
    struct TOutcome
    {
        bool Done = false;
        bool RendererGone = false;
        QVariant Value;
    };
    // Shared with the engine's callback, which may come after this call gave up waiting.
    const auto Outcome = std::make_shared<TOutcome>();
    const QPointer<QWebEnginePage> Page(FPage.get());

    QObject Watch; // its end disconnects the renderer watch
    connect(Page, &QWebEnginePage::renderProcessTerminated, &Watch,
            [Outcome] { Outcome->RendererGone = true; });
    Page->runJavaScript(Source, QWebEngineScript::MainWorld, [Outcome](const QVariant &Value) {
        Outcome->Value = Value;
        Outcome->Done = true;
    });

    // Window messages keep flowing while the outcome is on its way. Whatever runs meanwhile may
    // free this widget and its page, so only locals are used from here on.
    QElapsedTimer Waited;
    Waited.start();
    while (!Outcome->Done && Page && !Outcome->RendererGone
           && Waited.elapsed() < ScriptAnswerLimitMs) {
        MsgWaitForInput(100);
        ProcessMessages();
    }
    if (!Outcome->Done)
        return std::nullopt;
    return Outcome->Value;
}
