#include "app/uFormMain.h"

#include "app/uApplication.h"
#include "app/uCookieList.h"
#include "app/uDownloadReport.h"
#include "app/uFormLogin.h"
#include "app/uListingReport.h"
#include "app/uMessageBox.h"
#include "app/uQun.h"
#include "app/uRandom.h"
#include "platform/cookiestore/InternetCookieStore.h"
#include "platform/core/Exception.h"
#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/downloader/DownloadText.h"
#include "platform/downloader/TDownloadNames.h"
#include "platform/downloader/TIEDownload.h"
#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"
#include "platform/widgets/TBookmarkList.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TKeyCode.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"
#include "web/uFunction.h"

#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <utility>

namespace {

const char *const MainCaption = "Tolvane V1.06 - By Talvik 2015.03";

struct TFieldDef
{
    const char *Name;
    TFieldType Type;
    int Size; // characters, for text fields
};

// The size of a text field whose value a request or a match needs whole: a group's Qun text (by
// which its file rows are found, and which carries its number for the download address), a
// file's name (the download address ends in it) and its path (the download address is asked for
// by it). Cut to a size, a long group name would take the number out of Qun and two groups that
// share a long prefix would share their rows. Fields that are only shown keep their sizes.
constexpr int WholeText = std::numeric_limits<int>::max();

// The file table: one row per shared file of the ticked groups.
const TFieldDef FileFields[] = {
    {"Qun", TFieldType::ftString, WholeText},
    {"FileName", TFieldType::ftString, WholeText},
    {"FileSize", TFieldType::ftLargeint, 0},
    {"Uploador", TFieldType::ftString, 255},
    {"CreateTime", TFieldType::ftString, 20},
    {"DownTimes", TFieldType::ftLargeint, 0},
    {"ExpireTime", TFieldType::ftString, 20},
    {"URL", TFieldType::ftString, WholeText},
};

// The group table: one row per group of the signed-in user.
const TFieldDef GroupFields[] = {
    {"QunID", TFieldType::ftLargeint, 0},
    {"QunName", TFieldType::ftString, 128},
    {"C", TFieldType::ftBoolean, 0},
    {"Qun", TFieldType::ftString, WholeText},
};

struct TColumnDef
{
    const char *FieldName;
    const char *Caption; // null: the column shows its field name, or no title text at all
    int Width;           // -1: none of its own
    bool Visible;
    bool Stretches;      // takes up the spare width of the grid; the others keep their width
    bool ReadOnly;
    bool EndEllipsis;
};

const TColumnDef GroupColumns[] = {
    {"Qun", "群", 200, false, false, false, true},
    {"QunName", "群名称", 140, true, true, false, false},
    {"QunID", "群号", 67, true, false, false, false},
    {"C", nullptr, 20, true, false, false, false}, // a check box: the field is Boolean
};

// Every title and cell of the file grid ends long text in an ellipsis (set for the whole grid).
// The narrowest the file name column gets while it takes up the spare width.
constexpr int FileNameMinWidth = 150;

// Where the file name is among the file grid's columns.
constexpr int FileNameColumn = 1;

// The group column keeps the group's number in sight and shortens the name before it; at 140
// pixels a group name of up to five or so Chinese characters still shows whole beside a
// ten-digit number (at 90 nothing of the name was left).
const TColumnDef FileColumns[] = {
    {"Qun", "群", 140, true, false, true, false},
    {"FileName", "文件名", -1, true, true, false, false},
    {"FileSize", "文件大小", 80, true, false, false, false},
    {"Uploador", "上传者", 100, true, false, false, false},
    {"CreateTime", "上传时间", 120, true, false, false, false},
    {"DownTimes", "下载次数", 60, true, false, false, false},
    {"ExpireTime", "过期时间", 120, true, false, false, false},
    {"URL", nullptr, -1, false, false, false, false},
};

template <size_t N>
void AddFields(TMemTable &Table, const char *Name, const TFieldDef (&Fields)[N])
{
    Table.SetName(QString::fromLatin1(Name));
    for (const TFieldDef &Field : Fields)
        Table.AddField(QString::fromLatin1(Field.Name), Field.Type, Field.Size);
    Table.Open();
}

template <size_t N>
void AddColumns(TDBGrid *Grid, const TColumnDef (&Columns)[N])
{
    for (const TColumnDef &Def : Columns) {
        TColumn *Column = Grid->Columns().Add(QString::fromLatin1(Def.FieldName));
        if (Def.Caption)
            Column->Title().SetCaption(QString::fromUtf8(Def.Caption));
        if (Def.Width >= 0)
            Column->SetWidth(Def.Width);
        Column->SetVisible(Def.Visible);
        Column->SetAutoFitColWidth(Def.Stretches);
        Column->SetReadOnly(Def.ReadOnly);
        if (Def.EndEllipsis)
            Column->SetEndEllipsis(true);
    }
}

// The settings both grids share.
void ApplyGridSettings(TDBGrid *Grid)
{
    Grid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                     | dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit
                     | dgMultiSelect);
    Grid->SetOptionsExt(dghFixed3D | dghHighlightFocus | dghClearSelection | dghAutoSortMarking
                        | dghMultiSortMarking | dghDialogFind | dghColumnResize | dghColumnMove
                        | dghExtendVertLines);
    TColumnDefValues Defaults = Grid->ColumnDefValues();
    Defaults.Title.TitleButton = true;
    Grid->SetColumnDefValues(Defaults);
    Grid->SetSortLocal(true);
    TDBGridTitleParams Titles = Grid->TitleParams();
    Titles.SortMarkerStyle = smstFrame;
    Grid->SetTitleParams(Titles);
    Grid->SetAutoFitColWidths(true);
    Grid->SetEditActions(geaCopy);
    Grid->SetIndicatorOptions(gioShowRowIndicator);
    Grid->SetFlat(true);
}

} // namespace

TFrmMain::TFrmMain(const QString &WebHost, QWidget *Parent)
    : QWidget(Parent)
    , FWebHost(WebHost)
{
    setupUi(this);
    // Fonts in the form description carry point sizes only; the window's font is 12 pixels high.
    QFont Font(QStringLiteral("宋体"));
    Font.setPixelSize(12);
    setFont(Font);

    CreateTables();
    SetUpGrids();
    ConnectFileListFlow();
    ConnectDownloadFlow();
    ConnectSignInFlow();
    SetUpSaveDialog();
    connect(RzStatusPane1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { pm2->popup(RzStatusPane1->mapToGlobal(Pos)); });
    PlaceWindow();

    FormCreate();
}

TFrmMain::~TFrmMain()
{
    FormDestroy();
}

void TFrmMain::closeEvent(QCloseEvent *Event)
{
    // A fetch has no time limit and would keep the program alive, and a request that waits for
    // its answer would hold it up to its time-out: the program ends when the window closes. The
    // flows that waited go on from their waits as after a failed request, to their end steps.
    pmiC1Click();
    if (pmiC3->isVisible())
        pmiC3Click();
    AbandonWaitingRequests();
    QWidget::closeEvent(Event);
}

bool TFrmMain::focusNextPrevChild(bool Next)
{
    // Qt's own chain cannot do this: the search boxes take the focus only in search editor
    // mode, which a grid enters through its own rules, so the chain passes them by; and a grid
    // that held Tab for moving between its (unseen) columns kept the focus from both grids.
    struct TStop
    {
        TDBGrid *Grid;       // the grid, or the grid whose search box this is
        bool Box;            // the search box of Grid
        QWidget *Control;    // the control itself when it is neither
    };
    const TStop Stops[] = {{DBGrid2, true, nullptr},  {DBGrid2, false, nullptr}, {nullptr, false, BtnLogin},
                           {nullptr, false, BtnClear}, {DBGrid1, true, nullptr},  {DBGrid1, false, nullptr}};
    constexpr int Count = int(std::size(Stops));
    const auto BoxOf = [](const TDBGrid *Grid) -> QWidget * {
        const TDBGridSearchPanelControl *Panel = Grid->SearchPanelControl();
        return Grid->SearchPanel()->Enabled() && Panel ? Panel->FindEditor() : nullptr;
    };
    const auto Holds = [&BoxOf](const TStop &Stop) {
        if (!Stop.Grid)
            return Stop.Control->hasFocus();
        const QWidget *Box = BoxOf(Stop.Grid);
        return Stop.Box ? Box && Box->hasFocus() : Stop.Grid->hasFocus();
    };
    const auto CanTake = [&BoxOf](const TStop &Stop) {
        const QWidget *Widget = Stop.Grid ? Stop.Grid : Stop.Control;
        return Widget->isVisible() && Widget->isEnabled() && (!Stop.Box || BoxOf(Stop.Grid));
    };

    int Current = 0;
    while (Current < Count && !Holds(Stops[Current]))
        ++Current;
    if (Current == Count)
        return QWidget::focusNextPrevChild(Next);

    for (int Step = 1; Step < Count; ++Step) {
        const TStop &Target = Stops[(Current + (Next ? Step : Count - Step)) % Count];
        if (!CanTake(Target))
            continue;
        // Leaving a search box ends its grid's search editor mode, as Tab in the box does.
        if (Stops[Current].Box)
            Stops[Current].Grid->SetSearchEditorMode(false);
        if (Target.Box) {
            // The grid's own rule puts the focus in its box while the mode is on.
            Target.Grid->SetSearchEditorMode(true);
            Target.Grid->SetFocus();
        } else if (Target.Grid) {
            Target.Grid->SetSearchEditorMode(false);
            Target.Grid->setFocus(Qt::TabFocusReason);
        } else {
            Target.Control->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return true;
}

void TFrmMain::CreateTables()
{
    AddFields(MemTable1, "MemTable1", FileFields);
    AddFields(MemTable2, "MemTable2", GroupFields);
}

void TFrmMain::SetUpGrids()
{
    ApplyGridSettings(DBGrid1);
    TColumnDefValues Defaults = DBGrid1->ColumnDefValues();
    Defaults.EndEllipsis = true;
    Defaults.Title.EndEllipsis = true;
    DBGrid1->SetColumnDefValues(Defaults);
    AddColumns(DBGrid1, FileColumns);
    // The file name is what the user reads the list by: in a window narrower than the columns
    // need, it keeps a readable width and the grid scrolls sideways.
    DBGrid1->Columns()[FileNameColumn]->SetMinFitWidth(FileNameMinWidth);
    DBGrid1->SetAllowedOperations({});
    DBGrid1->SetPopupMenu(pm1);
    DBGrid1->SetDataSource(&ds1);

    ApplyGridSettings(DBGrid2);
    AddColumns(DBGrid2, GroupColumns);
    DBGrid2->SetAllowedOperations(alopUpdate);
    DBGrid2->SetPopupMenu(pm3);
    DBGrid2->SetDataSource(&ds2);
}

void TFrmMain::SetUpSaveDialog()
{
    // Asks before a chosen existing file is replaced (QFileDialog's default for saving) and can
    // be resized; it has no filter, default suffix, title or start folder of its own.
    dlgSave1 = new QFileDialog(this);
    dlgSave1->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave1->setFileMode(QFileDialog::AnyFile);
    dlgSave1->setOption(QFileDialog::DontConfirmOverwrite, false);
    dlgSave1->setSizeGripEnabled(true);
}

void TFrmMain::PlaceWindow()
{
    // The group pane starts 244 pixels wide and keeps that width when the window is resized
    // (its stretch is 0 in the form, the file pane's 1); the user can drag the bar.
    resize(687, 389);
    RzSplitter1->setSizes({244, width() - 244 - RzSplitter1->handleWidth()});
    // Centred on the desktop when restored; opened maximised.
    if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
        QRect Frame(QPoint(), size());
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
    setWindowState(Qt::WindowMaximized);
}

void TFrmMain::FormCreate()
{
    setWindowTitle(QString::fromLatin1(MainCaption));
    // The application title is what the caption reads back as, so the two never differ. It is
    // the application's name (which the display name defaults to): a display name set on its
    // own would be appended to the caption of every other window, the "提示" boxes among them.
    QCoreApplication::setApplicationName(windowTitle());
    COOKIE = QStringList();
    ClearFileList();
}

void TFrmMain::FormDestroy()
{
    COOKIE.clear();
}

void TFrmMain::ClearFileList()
{
    MemTable1.EmptyTable();
}

QString TFrmMain::GroupSpaceAddress(const QString &PathAndQuery) const
{
    return QStringLiteral("http://") + FWebHost + PathAndQuery;
}

bool TFrmMain::GroupSpaceGet(const QString &PathAndQuery, THTTPResult &Result, const TAbandonToken &Abandon)
{
    QString Cookie = CookieListToString(COOKIE);
    const quint64 SignInsBefore = FSignIns;
    const QPointer<TFrmMain> Self(this);
    HTTPGet(GroupSpaceAddress(PathAndQuery), GroupSpaceAddress(QStringLiteral("/group")), QString(),
            Cookie, Result, Abandon);
    // The cookies this request went out with would undo a sign-in made while it waited, and
    // leave its account number and token with the cookies of the account before.
    if (!Self || FSignIns != SignInsBefore)
        return false;
    COOKIE = CookieStringToList(Cookie);
    return true;
}

// ---- Downloads

namespace {

// The address of a file on the file host: the host's address as the service gave it, "/", and the
// file name percent-encoded as UTF-8, so that a name with "#", "?", "%", blanks or Chinese
// characters names that file and not another address. A name made only of dots would be a path
// step ("." or "..", which leads to the host's folder above): its dots are encoded too.
QString FileHostAddress(const QString &BaseUrl, const QString &FileName)
{
    const bool OnlyDots = !FileName.isEmpty() && FileName.count(QLatin1Char('.')) == FileName.size();
    return BaseUrl + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(FileName, QByteArray(), OnlyDots ? "." : ""));
}

} // namespace

void TFrmMain::ConnectDownloadFlow()
{
    IEDownload1 = new TIEDownload(this);
    IEDownload1->OnProgress = std::bind_front(&TFrmMain::IEDownload1Progress, this);
    ExecSaveDialog = [this] { return dlgSave1->exec() == QDialog::Accepted; };
    // File names come from other group members: shown as the characters they are, never as markup.
    RzStatusPane1->setTextFormat(Qt::PlainText);
    RzStatusPane2->setTextFormat(Qt::PlainText);
    connect(pmiD1, &QAction::triggered, this, Guarded([this](bool) { pmiD1Click(); }));
    connect(pmiC1, &QAction::triggered, this, Guarded([this](bool) { pmiC1Click(); }));
    connect(pm2, &QMenu::aboutToShow, this, Guarded([this] { pm2Popup(); }));
}

void TFrmMain::pmiD1Click()
{
    // The rows the command acts on decide, not the current row's path alone: a row the service
    // listed without a path must neither make the command do nothing for the selected rows nor
    // go by without a word.
    if (!FileCommandRows().isEmpty())
        DownloadFiles();
}

void TFrmMain::ListView1DblClick()
{
    DownloadFiles();
}

void TFrmMain::pmiC1Click()
{
    if (IED)
        IED->CancelAll();
    // A waiting address request is let go rather than waited for (up to its time-out): the
    // user who stops a run gets it back at once. Outside a run this trips a spent token.
    FRunStop.Trip();
    DBGrid1->SetTag(100);
}

void TFrmMain::pm2Popup()
{
}

void TFrmMain::IEDownload1Progress(TBSCB *, quint32, quint32, quint32, quint32, const QString &,
                                   const QString &, const QString &, const QString &Speed,
                                   const QString &RemainingTime, const QString &,
                                   const QString &Percent)
{
    // A progress line that cannot be shown is dropped: it must never disturb the fetch.
    try {
        RzStatusPane1->setText(DOWDLOADING_FILENAME + QStringLiteral(": ") + Percent + QStringLiteral(" (")
                               + Speed + QStringLiteral(") - ") + RemainingTime);
    } catch (...) {
    }
}

void TFrmMain::DownloadFiles()
{
    if (DBGrid1->SelectedRows().Count() >= 2
        && !ConfirmHint(this, QStringLiteral("多文件下载时，所有已存在文件都会被覆盖！\r\n继续下载请按“确定”")))
        return;
    // The rows as they are selected now (or the current row). "清空" and the sign-in stay usable
    // during the waits and may empty the file table; a row that is gone is passed over.
    const QList<TBookmark> Rows = FileCommandRows();
    // The name the file is stored under, so that the dialog's folder and its overwrite prompt
    // concern that file (a name with "/" or ".." would lead elsewhere). A single row is stored
    // under the name the dialog gives back, so the name proposed is that row's own, even when
    // the one selected row is not the current one; for several rows, the current row's.
    const TField *FileName = MemTable1.FieldByName(QStringLiteral("FileName"));
    const TMemRecord *Proposed = Rows.size() == 1 ? MemTable1.RecordOf(Rows.first()) : nullptr;
    dlgSave1->selectFile(SafeDownloadFileName(Proposed ? FileName->DisplayTextOf(Proposed)
                                                       : FileName->AsString()));
    if (!ExecSaveDialog())
        return;
    const QFileInfo Chosen(dlgSave1->selectedFiles().value(0));
    const QString Folder = Chosen.absolutePath() + QLatin1Char('/');
    // The rows' names as the run began, and how the closing message names them: a row that goes
    // during the run ("清空", a new sign-in) is still named by its file, and a row without a name
    // by its group and its place in the list.
    const TField *Qun = MemTable1.FieldByName(QStringLiteral("Qun"));
    QStringList RowNames;
    QStringList RowLabels;
    for (const TBookmark &Row : Rows) {
        const TMemRecord *Rec = MemTable1.RecordOf(Row);
        RowNames.append(Rec ? FileName->DisplayTextOf(Rec) : QString());
        RowLabels.append(RowForMessage(RowNames.last(), Rec ? Qun->DisplayTextOf(Rec) : QString(),
                                       MemTable1.IndexOfRecord(Rec) + 1));
    }
    TDownloadRunReport Report(Rows.size());
    // A window closed during the run has nobody left to read its closing message.
    const bool ShownAtStart = isVisible();

    {
        DBGrid1->setEnabled(false);
        DBGrid1->BeginLayout();
        // A run may start while a group listing waits (the file grid stays usable then), and that
        // listing keeps the group grid disabled until it ends: the run gives the grid back as it
        // found it, or the same group could be ticked again while its own listing waits.
        const bool GroupGridWasEnabled = DBGrid2->isEnabled();
        DBGrid2->setEnabled(false);
        FDownloading = true;
        const auto Closing = qScopeGuard([this, GroupGridWasEnabled] {
            FDownloading = false;
            DBGrid1->EndLayout();
            DBGrid1->setEnabled(true);
            DBGrid1->SetFocus();
            DBGrid2->setEnabled(GroupGridWasEnabled);
            RzStatusPane1->clear();
            RzStatusPane2->clear();
        });

        Randomize();
        DBGrid1->SetTag(0);
        FRunStop = TAbandonToken();
        TDownloadNames Names(Folder);
        qsizetype I = 0;
        bool Ended = false; // a stop or the folder ended the run in the pass before
        for (; I < Rows.size() && DBGrid1->Tag() <= 0 && !Ended; ++I) {
            if (!MemTable1.BookmarkValid(Rows[I])) {
                Report.AddUnstored(RowLabels[I], GoneReason());
                continue;
            }
            RzStatusPane2->setText(QStringLiteral("进度：%1/%2").arg(I + 1).arg(Rows.size()));
            // The last figures of the file before must not stand for this one while it waits.
            RzStatusPane1->clear();
            MemTable1.GotoBookmark(Rows[I]);
            // A single file goes under the name typed or kept in the dialog, whose overwrite
            // prompt asked about exactly that file; several keep their own names, made safe and
            // kept apart from each other and from the names the folder held before the run.
            const QString StoreAs = Rows.size() == 1 ? Chosen.fileName() : Names.Propose(RowNames[I]);
            const TPassOutcome Outcome = DownloadRow(Rows[I], Folder, StoreAs);
            if (Outcome.MaySignInAgain)
                Report.AdviseSignInAgain();
            switch (Outcome.Kind) {
            case TPassOutcome::Stored:
                // Also when a stop came as the file was being stored: it is on disk all the same.
                Report.AddStored();
                Names.Keep(StoreAs);
                break;
            case TPassOutcome::Failed:
                Report.AddUnstored(RowLabels[I], Outcome.Reason);
                break;
            case TPassOutcome::FolderFailed:
                Report.EndForFolder(RowLabels[I], Folder, Outcome.Reason);
                Ended = true;
                break;
            case TPassOutcome::Stopped:
                Report.AddUnstored(RowLabels[I], CancelledReason());
                Ended = true;
                break;
            }
        }
        // The rows a stop or an unusable folder kept the run from.
        for (; I < Rows.size(); ++I)
            Report.AddUnstored(RowLabels[I], NotReachedReason());
        Report.SetStopped(DBGrid1->Tag() != 0);
    }

    // A sign-in that stopped the run lists its groups now: its handler ran inside one of the
    // run's waits, which could not end before the handler did. Posted, so that the list comes
    // while the closing message is read rather than after it is closed.
    if (const quint64 SignIn = std::exchange(FSignInAfterRun, 0); SignIn != 0)
        QTimer::singleShot(0, this, Guarded([this, SignIn] { ListGroupsOfSignIn(SignIn); }));
    const QString Message = Report.Message();
    if (!Message.isEmpty() && (isVisible() || !ShownAtStart))
        ShowHint(this, Message);
}

QList<TBookmark> TFrmMain::FileCommandRows()
{
    // The highlighted current row with nothing selected (as right after a listing) is what the
    // user sees and means.
    if (DBGrid1->SelectedRows().Count() > 0)
        return DBGrid1->SelectedRows().Items();
    const TBookmark Current = MemTable1.GetBookmark();
    if (Current.IsNull())
        return {};
    return {Current};
}

QString TFrmMain::GroupIdOfQun(const QString &Qun)
{
    // The group list writes the group's name, then its number in parentheses. A name may hold
    // parentheses of its own ("户外(周末)群"), so the number is in the last pair, not the first.
    const qsizetype Open = Qun.lastIndexOf(QLatin1Char('('));
    return Open < 0 ? QString() : GetStrBetween(Qun.mid(Open), QStringLiteral("("), QStringLiteral(")"));
}

TFrmMain::TPassOutcome TFrmMain::DownloadRow(const TBookmark &Row, const QString &Folder, const QString &StoreAs)
{
    const QString Qun = MemTable1.FieldByName(QStringLiteral("Qun"))->AsString();
    const QString FileName = MemTable1.FieldByName(QStringLiteral("FileName"))->AsString();
    const QString Path = MemTable1.FieldByName(QStringLiteral("URL"))->AsString();
    // The progress line names the file as the file grid shows it: a direction override in the
    // name would turn the whole line around.
    DOWDLOADING_FILENAME = DBGrid1->ShownText(MemTable1.RecordOf(Row), DBGrid1->Columns()[FileNameColumn]);
    // Asking for the address of no path would only bring an answer without data.
    if (Path.isEmpty())
        return {TPassOutcome::Failed, NoPathReason()};

    THTTPResult Result;
    const bool SameSignIn = GroupSpaceGet(QStringLiteral("/cgi-bin/group_share_get_downurl?uin=") + APP_QQ
                                              + QStringLiteral("&groupid=") + GroupIdOfQun(Qun)
                                              + QStringLiteral("&pa=")
                                              + QString(Path).replace(QLatin1Char('/'), QStringLiteral("%2F"))
                                              + QStringLiteral("&r=") + FloatToStr(Random())
                                              + QStringLiteral("&charset=utf-8&g_tk=") + APP_GTK,
                                          Result, FRunStop);
    // A cancel, a clear, a sign-in (which stops the run as a clear does) or the window's closing
    // while the request waited: nothing more is fetched.
    if (DBGrid1->Tag() > 0 || !SameSignIn)
        return {TPassOutcome::Stopped, QString()};
    // The row may have gone while the request waited.
    if (!MemTable1.BookmarkValid(Row))
        return {TPassOutcome::Failed, GoneReason()};
    MemTable1.GotoBookmark(Row);

    // A failed exchange, a failure status, or an answer without "data" (what the group space
    // gives an expired sign-in, with its error code) is told as the listings tell it.
    const auto NoAddress = [](const TListingProblem &Problem) {
        return TPassOutcome{TPassOutcome::Failed, NoAddressReason(Problem), Problem.MaySignInAgain};
    };
    if (const TListingProblem Problem = ExchangeProblem(Result); !Problem.IsNull())
        return NoAddress(Problem);
    const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Result.HTML);
    const TJSONValue *Data = Answer ? Answer->Get(QStringLiteral("data")) : nullptr;
    if (!Data)
        return NoAddress(MissingListProblem(Result.HTML, Answer.get(), QStringLiteral("data")));
    // A "data" that is no object, or one without "url" or "cookie", gives this row no address;
    // the run goes on with the next and names this one at its end.
    const TJSONObject *Link = Data->IsObject() ? &Data->AsObject() : nullptr;
    const TJSONValue *Url = Link ? Link->Get(QStringLiteral("url")) : nullptr;
    const TJSONValue *CookieValue = Link ? Link->Get(QStringLiteral("cookie")) : nullptr;
    if (!Url || !CookieValue)
        return NoAddress(NoAddressInAnswer());
    const QString Address = FileHostAddress(Url->Value(), FileName);
    const QString Cookie = CookieValue->Value();
    if (Url->Value().isEmpty())
        return NoAddress(EmptyAddressInAnswer());
    if (!Address.startsWith(QLatin1String("http")))
        return NoAddress(NotHttpAddress(Url->Value()));

    const TPassOutcome Outcome = FetchFile(Address, Cookie, StoreAs, Folder);
    if (MemTable1.BookmarkValid(Row))
        MemTable1.GotoBookmark(Row);
    return Outcome;
}

TFrmMain::TPassOutcome TFrmMain::FetchFile(const QString &Address, const QString &Cookie, const QString &StoreAs,
                                           const QString &Folder)
{
    // Owned here alone, for this one file: no parent would free it a second time.
    const std::unique_ptr<TIEDownload> Download = std::make_unique<TIEDownload>();
    IED = Download.get();
    const auto Release = qScopeGuard([this] { IED = nullptr; });
    IED->OpenDownloadFolder = false;
    IED->OnProgress = std::bind_front(&TFrmMain::IEDownload1Progress, this);
    InternetSetCookie(Address, QStringLiteral("FTN5K"), Cookie);
    IED->AdditionalHeader.append(QStringLiteral("Referer: ") + GroupSpaceAddress(QStringLiteral("/group")));
    IED->Go(Address, StoreAs, Folder);
    if (Download->Stored())
        return {TPassOutcome::Stored, QString()};
    const TDownloadError &Error = Download->LastError();
    if (Error.Kind == TDownloadFailure::Cancelled)
        return {TPassOutcome::Stopped, QString()};
    return {Error.Kind == TDownloadFailure::Folder ? TPassOutcome::FolderFailed : TPassOutcome::Failed,
            FetchFailureReason(Error)};
}

// ---- Sign-in and group list

namespace {

// An item of a listing (a group of the group list, a file of a file list) that cannot be listed;
// its message is the reason the user is told.
class EBadItem : public Exception
{
public:
    using Exception::Exception;
};

// What the user calls a member of an item.
QString MemberLabel(const char *Name)
{
    static const struct
    {
        const char *Name;
        const char *Label;
    } Labels[] = {
        {"groupid", "群号"},           {"groupname", "群名称"},
        {"createtime", "上传时间"},   {"busid", "过期代码"},     {"filename", "文件名"},
        {"filesize", "文件大小"},     {"uploadnick", "上传者昵称"}, {"uploaduin", "上传者号码"},
        {"downloadtimes", "下载次数"}, {"filepath", "文件路径"},
    };
    for (const auto &Entry : Labels)
        if (qstrcmp(Entry.Name, Name) == 0)
            return QString::fromUtf8(Entry.Label);
    return QString::fromLatin1(Name);
}

// The text of a member of an item; an item without it is left out.
const QString &ItemText(const TJSONObject &Item, const char *Name)
{
    if (const TJSONValue *Value = Item.Get(QLatin1String(Name)))
        return Value->Value();
    throw EBadItem(QStringLiteral("没有%1（%2）").arg(MemberLabel(Name), QLatin1String(Name)));
}

// Why the text of a number member did not convert: digits alone that do not fit, or no whole
// number at all.
QString IntegerReason(const char *Name, const QString &Text)
{
    static const QRegularExpression Digits(QStringLiteral("^[+-]?[0-9]+$"));
    return (Digits.match(Text).hasMatch() ? QStringLiteral("%1“%2”超出范围") : QStringLiteral("%1“%2”不是整数"))
            .arg(MemberLabel(Name), ShortForMessage(Text));
}

// Whether a value reads as a text: a string, or a number (its digits).
bool ReadsAsText(const TJSONValue &Value)
{
    return Value.Kind() == TJSONKind::String || Value.Kind() == TJSONKind::Number;
}

// The name of a group item for a message; empty when it has none that reads as text.
QString ItemGroupName(const TJSONObject &Item)
{
    const TJSONValue *Name = Item.Get(QStringLiteral("groupname"));
    return Name && ReadsAsText(*Name) ? Name->Value() : QString();
}

} // namespace

void TFrmMain::ConnectSignInFlow()
{
    connect(BtnLogin, &QPushButton::clicked, this, Guarded([this](bool) { BtnLoginClick(); }));
}

void TFrmMain::BtnLoginClick()
{
    if (!FrmLogin)
        return;
    Randomize();
    FrmLogin->setWindowState(Qt::WindowMaximized);
    const QPointer<TFrmMain> Self(this);
    const int Outcome = FrmLogin->exec();
    // The modal showing ran its own message loop: make sure this window is still there.
    if (!Self || Outcome != QDialog::Accepted)
        return;
    // COOKIE holds this sign-in's cookies now; a request that was waiting must not replace them.
    const quint64 SignIn = ++FSignIns;

    APP_QQ = CookieValue(COOKIE, QStringLiteral(" uin"));
    if (APP_QQ.isEmpty())
        APP_QQ = CookieValue(COOKIE, QStringLiteral("uin"));
    APP_GTK = CookieValue(COOKIE, QStringLiteral(" g_tk"));
    if (APP_GTK.isEmpty())
        APP_GTK = CookieValue(COOKIE, QStringLiteral("g_tk"));
    APP_QQ = TrimUin(APP_QQ);

    // The files listed so far belong to the sign-in before: they go at once, as with "清空", and
    // a download run of them stops there, rather than going on with rows the user no longer sees.
    const bool StopsARun = FDownloading;
    BtnClearClick();
    if (StopsARun) {
        // This handler runs inside one of the run's waits, which ends only once it returns: the
        // group list is asked for when the run is over, so that the run ends now.
        FSignInAfterRun = SignIn;
        return;
    }
    ListGroupsOfSignIn(SignIn);
}

void TFrmMain::ListGroupsOfSignIn(quint64 SignIn)
{
    if (FSignIns != SignIn)
        return;
    // Whatever the group list brings, even an error, the files of the sign-in before go and no
    // group stays ticked (a list that did not come keeps its groups): a file row always belongs
    // to a listed, ticked group, and a tick always means listed files. Done before the user is
    // told anything, so that the grids behind the message already show what holds.
    const QPointer<TFrmMain> Self(this);
    const auto EndSteps = [this, Self, SignIn] {
        // A later sign-in made while the list was awaited has done these steps for its own list,
        // and the groups the user may have ticked since keep their ticks and files.
        if (!Self || FSignIns != SignIn)
            return;
        ClearFileList();
        UntickGroups();
    };
    TListingOutcome Listed;
    try {
        Listed = LoadGroupList();
    } catch (...) {
        EndSteps();
        throw;
    }
    EndSteps();
    if (Self)
        TellListing(Listed);
}

TFrmMain::TListingOutcome TFrmMain::LoadGroupList()
{
    // Nothing in the address is encoded; the cache-buster carries the user's decimal separator.
    THTTPResult Result;
    const bool Shown = isVisible();
    // The wait dispatched messages; the group table is taken as it is then. A sign-in made
    // meanwhile has listed its own groups, which an answer for the account before must not replace.
    if (!GroupSpaceGet(QStringLiteral("/cgi-bin/get_group_list?uin=") + APP_QQ
                           + QStringLiteral("&ua=&random=") + FloatToStr(Random())
                           + QStringLiteral("&g_tk=") + APP_GTK,
                       Result))
        return {true, QString()};
    // The window was closed during the wait: the program ends, and nobody is left to tell.
    if (Shown && !isVisible())
        return {true, QString()};

    const QString ListName = QStringLiteral("群列表");
    // A list that did not come leaves the groups as they are, and the user is told why. Groups
    // that a listing brought for another account go, though: kept, they would be asked for with
    // this account's cookies.
    const auto Failure = [this, &ListName](const TListingProblem &Problem) {
        QString Text = ListingFailureText(ListName, Problem);
        if (!FGroupsAccount.isEmpty() && FGroupsAccount != APP_QQ && MemTable2.RecordCount() > 0) {
            Text += QStringLiteral("\n原来的群列表属于另一个账号（%1），已清空。").arg(FGroupsAccount);
            MemTable2.EmptyTable();
            ClearKeyword(DBGrid2);
            FGroupsAccount.clear();
        } else {
            Text += QStringLiteral("\n原来的群列表保持不变。");
        }
        DBGrid2->SetFocus();
        return TListingOutcome{true, Text};
    };
    if (const TListingProblem Problem = ExchangeProblem(Result); !Problem.IsNull())
        return Failure(Problem);
    const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Result.HTML);
    const TJSONValue *Data = Answer ? Answer->Get(QStringLiteral("data")) : nullptr;
    // A "data" or "group" of another kind holds no list either.
    if (Data && !Data->IsObject())
        return Failure(OddShapeProblem(QStringLiteral("data"), QStringLiteral("对象")));
    const TJSONValue *Group = Data ? Data->AsObject().Get(QStringLiteral("group")) : nullptr;
    if (!Group)
        return Failure(MissingListProblem(Result.HTML, Answer.get(), QStringLiteral("group")));
    if (!Group->IsArray())
        return Failure(OddShapeProblem(QStringLiteral("group"), QStringLiteral("数组")));
    const TJSONArray &Groups = Group->AsArray();

    // A malformed item is left out and named in one message once the list is in; the good items
    // around it are listed all the same.
    TSkippedItems Skipped;
    {
        // The new rows come as one change, in the order of a title the user clicked.
        DBGrid2->BeginLayout();
        const auto Release = qScopeGuard([this] { DBGrid2->EndLayout(); });
        MemTable2.First();
        MemTable2.EmptyTable();
        ClearKeyword(DBGrid2);
        FGroupsAccount = APP_QQ;
        // Each row goes in before the one inserted just before it: the array's last item ends on
        // top and is the current row.
        for (int I = 0; I < Groups.Count(); ++I) {
            if (!Groups.Item(I).IsObject()) {
                Skipped.Add(I, QString(), QStringLiteral("不是群条目"));
                continue;
            }
            const TJSONObject &Item = Groups.Item(I).AsObject();
            const QString ShownName = ItemGroupName(Item);
            try {
                const QString &GroupId = ItemText(Item, "groupid");
                qint64 QunID = 0;
                try {
                    QunID = ReadInteger(GroupId);
                } catch (const EConvertError &) {
                    throw EBadItem(IntegerReason("groupid", GroupId));
                }
                const QString &QunName = ItemText(Item, "groupname");
                // A name that is an object, an array, true, false or null has no text to show.
                if (!ReadsAsText(*Item.Get(QStringLiteral("groupname"))))
                    throw EBadItem(QStringLiteral("%1（groupname）不是文字").arg(MemberLabel("groupname")));
                MemTable2.InsertRecord({QunID, QunName, false,
                                        QunName + QLatin1Char('(') + GroupId + QLatin1Char(')')});
            } catch (const EBadItem &E) {
                Skipped.Add(I, ShownName, E.Message());
            } catch (const Exception &E) {
                Skipped.Add(I, ShownName, QStringLiteral("无法加入群表（%1）").arg(E.Message()));
            }
        }
    }
    DBGrid2->SetFocus();
    return {false, Skipped.IsEmpty() ? QString() : Skipped.TextFor(ListName)};
}

// ---- File list, ticking, size display and copy

namespace {

// A shared file expires seven days after its upload unless its busid says it never does.
constexpr qint64 ExpirySeconds = 168 * 3600;
const char *const NeverExpiresBusId = "102";
const char *const NeverExpires = "永不过期";
constexpr qint64 SecondsPerDay = 86400;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: the times a four-digit year can show.
constexpr qint64 FirstUnixTime = -62135596800;
constexpr qint64 LastUnixTime = 253402300799;

void AppendTwoDigits(QString &Text, int Value)
{
    Text += QLatin1Char(char('0' + Value / 10));
    Text += QLatin1Char(char('0' + Value % 10));
}

// The item's name for a message, as the file grid would show it; empty when it has none.
QString ItemFileName(const TJSONObject &Item)
{
    const TJSONValue *Name = Item.Get(QStringLiteral("filename"));
    return Name ? QString(Name->Value()).remove(QLatin1Char('\\')) : QString();
}

} // namespace

void TFrmMain::ConnectFileListFlow()
{
    // The form wires these events by column position: the group grid's check box C and the file
    // grid's size column.
    DBGrid2->Columns()[3]->OnUpdateData =
            Guarded([this](TColumn *, QString &Text, QVariant &Value, bool &UseText, bool &Handled) {
                DBGrid2Columns3UpdateData(Text, Value, UseText, Handled);
            });
    DBGrid2->OnDblClick = Guarded([this](QObject *) { DBGrid2DblClick(); });
    DBGrid2->OnKeyUp = Guarded([this](QObject *, quint16 &Key, TShiftState Shift) { DBGrid2KeyUp(Key, Shift); });
    connect(pmiN1, &QAction::triggered, this, Guarded([this](bool) { pmiN1Click(); }));
    connect(pmiC3, &QAction::triggered, this, Guarded([this](bool) { pmiC3Click(); }));
    connect(BtnClear, &QAbstractButton::clicked, this, Guarded([this](bool) { BtnClearClick(); }));

    DBGrid1->Columns()[2]->OnGetCellParams = [this](TColumn *, bool EditMode, TColCellParams &Params) {
        DBGrid1Columns2GetCellParams(EditMode, Params);
    };
    // The group column is narrow: a long group name gives way to the group's number.
    DBGrid1->Columns()[0]->OnGetCellParams = [this](TColumn *Sender, bool, TColCellParams &Params) {
        DBGrid1QunGetCellParams(*Sender, Params);
    };
    connect(pmiC2, &QAction::triggered, this, Guarded([this](bool) { pmiC2Click(); }));
    connect(TxtKeyword, &TRzButtonEdit::OnKeyUp, this,
            Guarded([this](int QtKey, Qt::KeyboardModifiers Modifiers) {
                quint16 Key = VirtualKeyCode(QtKey);
                TxtKeywordKeyUp(Key, ShiftStateOf(Modifiers));
            }));
    connect(TxtKeyword, &TRzButtonEdit::OnButtonClick, this, Guarded([this] { TxtKeywordButtonClick(); }));

    // The stop command of a multi-toggle run sits in the group grid's menu, but the run disables
    // that grid. While a run goes on (and only then: the item is hidden at rest, which also
    // switches its shortcut off) Esc in the window stops it, and a right click on the disabled
    // grid, which reaches the pane around it, opens the menu with the stop item.
    pmiC3->setShortcut(QKeySequence(Qt::Key_Escape));
    pmiC3->setShortcutContext(Qt::WindowShortcut);
    addAction(pmiC3);
    GroupPane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupPane, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        if (pmiC3->isVisible())
            pm3->popup(GroupPane->mapToGlobal(Pos));
    });
}

// ---- Listing one group's files

QString TFrmMain::TimeSeparator()
{
    // What the user's short time format puts between the hour and the minutes.
    const QString Format = QLocale().timeFormat(QLocale::ShortFormat);
    qsizetype I = 0;
    while (I < Format.size() && Format.at(I).toLower() != QLatin1Char('h'))
        ++I;
    while (I < Format.size() && Format.at(I).toLower() == QLatin1Char('h'))
        ++I;
    QString Separator;
    while (I < Format.size() && Format.at(I) != QLatin1Char('m')) {
        if (Format.at(I).isLetter() || Format.at(I) == QLatin1Char('\''))
            return QStringLiteral(":");
        Separator += Format.at(I++);
    }
    return Separator.isEmpty() || I == Format.size() ? QStringLiteral(":") : Separator;
}

qint64 TFrmMain::ReadInteger(const QString &Text, qint64 Min, qint64 Max)
{
    // Only a sign and decimal digits: no blanks, no hexadecimal prefix, no fraction.
    const auto Fail = [&Text]() -> qint64 {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    };
    qsizetype I = 0;
    const bool Negative = !Text.isEmpty() && Text.at(0) == QLatin1Char('-');
    if (!Text.isEmpty() && (Negative || Text.at(0) == QLatin1Char('+')))
        ++I;
    if (I == Text.size())
        return Fail();
    // Gathered as a negative number, whose range reaches one further than the positive one.
    qint64 Value = 0;
    constexpr qint64 Lowest = std::numeric_limits<qint64>::min();
    for (; I < Text.size(); ++I) {
        const char16_t C = Text.at(I).unicode();
        if (C < u'0' || C > u'9')
            return Fail();
        const int Digit = C - u'0';
        if (Value < (Lowest + Digit) / 10)
            return Fail();
        Value = Value * 10 - Digit;
    }
    if (!Negative) {
        if (Value == Lowest)
            return Fail();
        Value = -Value;
    }
    if (Value < Min || Value > Max)
        return Fail();
    return Value;
}

QString TFrmMain::UnixTimeText(qint64 Seconds, qint64 Offset, const QString &TimeSep)
{
    // Whole seconds all the way, so that no rounding can move a time by a second.
    if (Seconds > LastUnixTime - Offset || Seconds < FirstUnixTime - Offset)
        throw EConvertError(QStringLiteral("'%1' is not a valid upload time").arg(Seconds));
    const qint64 Time = Seconds + Offset;
    qint64 Days = Time / SecondsPerDay;
    qint64 InDay = Time % SecondsPerDay;
    if (InDay < 0) {
        InDay += SecondsPerDay;
        --Days;
    }
    int Year = 0;
    int Month = 0;
    int Day = 0;
    QDate(1970, 1, 1).addDays(Days).getDate(&Year, &Month, &Day);
    const int Hour = int(InDay / 3600);
    const int Minute = int(InDay / 60 % 60);
    const int Second = int(InDay % 60);

    QString Text;
    Text.reserve(17 + 2 * TimeSep.size());
    AppendTwoDigits(Text, Year / 100);
    AppendTwoDigits(Text, Year % 100);
    Text += QLatin1Char('-');
    AppendTwoDigits(Text, Month);
    Text += QLatin1Char('-');
    AppendTwoDigits(Text, Day);
    Text += QLatin1Char(' ');
    AppendTwoDigits(Text, Hour);
    Text += TimeSep;
    AppendTwoDigits(Text, Minute);
    Text += TimeSep;
    AppendTwoDigits(Text, Second);
    return Text;
}

TFrmMain::TListingOutcome TFrmMain::LoadGroupFiles(const QString &Qun, const QString &GroupId)
{
    // The listing belongs to the current group row when that row is the group asked for.
    return LoadGroupFiles(Qun, GroupId,
                          MemTable2.FieldByName(QStringLiteral("Qun"))->AsString() == Qun ? MemTable2.GetBookmark()
                                                                                       : TBookmark());
}

TFrmMain::TListingOutcome TFrmMain::LoadGroupFiles(const QString &Qun, const QString &GroupId,
                                                   const TBookmark &Group)
{
    // The answer's rows are dropped when the group row is gone by the time the answer comes (the
    // group list was loaded again) or when "清空" was pressed meanwhile (the group was unticked).
    const quint64 Clears = FClearCount;
    const bool Shown = isVisible();

    Randomize();
    THTTPResult Result;
    const bool SameSignIn = GroupSpaceGet(QStringLiteral("/cgi-bin/group_share_list?uin=") + APP_QQ
                                              + QStringLiteral("&groupid=") + GroupId
                                              + QStringLiteral("&bussinessid=0&r=") + FloatToStr(Random())
                                              + QStringLiteral("&charset=utf-8&g_tk=") + APP_GTK,
                                          Result);

    // A sign-in made meanwhile emptied the file table and may have kept this group (its group
    // list did not come): the listing counts as failed, untold, so that no tick stays without files.
    if (!SameSignIn)
        return {true, QString()};
    // Nor is anything left to list or tell once the window was closed during the wait.
    if (FClearCount != Clears || (!Group.IsNull() && !MemTable2.RecordOf(Group)) || (Shown && !isVisible()))
        return {};
    if (const TListingProblem Problem = ExchangeProblem(Result); !Problem.IsNull())
        return {true, ListingFailureText(FileListName(Qun), Problem)};
    return ListGroupFiles(Qun, Result.HTML);
}

TFrmMain::TListingOutcome TFrmMain::ListGroupFiles(const QString &Qun, const QString &Page)
{
    const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Page);
    const TJSONValue *Data = Answer ? Answer->Get(QStringLiteral("data")) : nullptr;
    // A "data" or "item" of another kind is an answer that holds no list, told as one.
    const auto OddShape = [&Qun](const char *Member, const char *Kind) {
        return TListingOutcome{true, ListingFailureText(FileListName(Qun),
                                                        OddShapeProblem(QLatin1String(Member), QString::fromUtf8(Kind)))};
    };
    if (Data && !Data->IsObject())
        return OddShape("data", "对象");
    const TJSONValue *Item = Data ? Data->AsObject().Get(QStringLiteral("item")) : nullptr;
    if (!Item)
        return {true, ListingFailureText(FileListName(Qun),
                                         MissingListProblem(Page, Answer.get(), QStringLiteral("item")))};
    if (!Item->IsArray())
        return OddShape("item", "数组");
    const TJSONArray &Items = Item->AsArray();

    // A member that does not convert leaves its item out, with the member and its text named.
    const auto Integer = [](const TJSONObject &File, const char *Name, qint64 Min, qint64 Max) {
        const QString &Text = ItemText(File, Name);
        try {
            return ReadInteger(Text, Min, Max);
        } catch (const EConvertError &) {
            throw EBadItem(IntegerReason(Name, Text));
        }
    };
    const QString TimeSep = TimeSeparator();
    const auto Time = [&TimeSep](qint64 Seconds, qint64 Offset) {
        try {
            return UnixTimeText(Seconds, Offset, TimeSep);
        } catch (const EConvertError &) {
            throw EBadItem(QStringLiteral("上传时间“%1”超出可以显示的范围").arg(Seconds));
        }
    };
    constexpr qint64 Any64Min = std::numeric_limits<qint64>::min();
    constexpr qint64 Any64Max = std::numeric_limits<qint64>::max();

    TSkippedItems Skipped;
    {
        MemTable1.First();
        // A run over several groups keeps the grid disabled until its last group is listed: the
        // grid is given back as it was found, not handed to the user in the middle of the run.
        const bool FileGridWasEnabled = DBGrid1->isEnabled();
        DBGrid1->setEnabled(false);
        DBGrid1->BeginLayout();
        const auto EndSteps = qScopeGuard([this, FileGridWasEnabled] {
            DBGrid1->EndLayout();
            DBGrid1->setEnabled(FileGridWasEnabled);
        });
        for (int I = 0; I < Items.Count(); ++I) {
            // An element that is no object is one more malformed item: raising here would end
            // the listing with the rows before it in and the tick not kept.
            if (!Items.Item(I).IsObject()) {
                Skipped.Add(I, QString(), QStringLiteral("不是文件条目"));
                continue;
            }
            const TJSONObject &File = Items.Item(I).AsObject();
            try {
                const qint64 CreateTime = Integer(File, "createtime", Any64Min, Any64Max);
                const QString ExpireTime = ItemText(File, "busid") == QLatin1String(NeverExpiresBusId)
                        ? QString::fromUtf8(NeverExpires)
                        : Time(CreateTime, ExpirySeconds);
                const QString FileName = QString(ItemText(File, "filename")).remove(QLatin1Char('\\'));
                const qint64 FileSize = Integer(File, "filesize", Any64Min, Any64Max);
                const QString CreateText = Time(CreateTime, 0);
                const QString &Nick = ItemText(File, "uploadnick");
                const QString Uploador = Nick + QLatin1Char('(') + ItemText(File, "uploaduin") + QLatin1Char(')');
                const qint64 DownTimes = Integer(File, "downloadtimes", std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max());
                const QString &Url = ItemText(File, "filepath");
                MemTable1.InsertRecord({Qun, FileName, FileSize, Uploador, CreateText, DownTimes,
                                        ExpireTime, Url});
            } catch (const EBadItem &E) {
                Skipped.Add(I, ItemFileName(File), E.Message());
            } catch (const Exception &E) {
                Skipped.Add(I, ItemFileName(File), QStringLiteral("无法加入文件表（%1）").arg(E.Message()));
            }
        }
    }
    // Told once, after every good item is in and the grid is back.
    return {false, Skipped.IsEmpty() ? QString() : Skipped.Text(Qun)};
}

// ---- Ticking groups and clearing

void TFrmMain::ClearKeyword(TDBGrid *Grid)
{
    Grid->SearchPanel()->SetSearchingText(QString());
    Grid->SearchPanel()->CancelSearchFilter();
}

void TFrmMain::RemoveGroupFiles(const QString &Qun)
{
    const int QunIndex = MemTable1.FieldByName(QStringLiteral("Qun"))->Index();
    // Whole and case-sensitive: the group "ab(1)" never takes the rows of "ab(12)".
    MemTable1.DeleteRecords([QunIndex, &Qun](const TMemRecord &Rec) {
        const QVariant &Value = Rec.Value(QunIndex);
        return Value.typeId() == QMetaType::QString && *static_cast<const QString *>(Value.constData()) == Qun;
    });
}

TFrmMain::TListingOutcome TFrmMain::ProcGroupFiles(bool bChecked)
{
    TListingOutcome Outcome;
    {
        DBGrid2->setEnabled(false);
        const auto EnableGroupGrid = qScopeGuard([this] {
            DBGrid2->setEnabled(true);
            DBGrid2->SetFocus();
        });
        const QString Qun = MemTable2.FieldByName(QStringLiteral("Qun"))->AsString();
        {
            DBGrid1->setEnabled(false);
            DBGrid1->BeginLayout();
            const auto ReleaseFileGrid = qScopeGuard([this] {
                DBGrid1->EndLayout();
                DBGrid1->setEnabled(true);
            });
            // Before the removal, so that rows the keyword hid go too.
            ClearKeyword(DBGrid1);
            RemoveGroupFiles(Qun);
            MemTable1.First();
        }
        if (bChecked)
            Outcome = LoadGroupFiles(Qun, MemTable2.FieldByName(QStringLiteral("QunID"))->AsString());
    }
    return Outcome;
}

void TFrmMain::TellListing(const TListingOutcome &Outcome)
{
    if (!Outcome.Message.isEmpty())
        ShowPlainMessage(this, Outcome.Message);
}

void TFrmMain::DBGrid2Columns3UpdateData(QString &Text, QVariant &Value, bool &UseText, bool &Handled)
{
    Q_UNUSED(Text);
    Q_UNUSED(UseText);
    // The grid stores the new tick once this returns, unless Handled. It stays unstored when the
    // listing fails (told by a message, or an error that goes on to the report) and when "清空"
    // came while the listing waited: the clear unticked every group and its rows are not listed.
    Handled = true;
    const quint64 Clears = FClearCount;
    const TListingOutcome Outcome = ProcGroupFiles(Value.toBool());
    Handled = FClearCount != Clears || Outcome.Failed;
    TellListing(Outcome);
}

void TFrmMain::DBGrid2DblClick()
{
    TField *QunID = MemTable2.FieldByName(QStringLiteral("QunID"));
    if (QunID->AsString().isEmpty())
        return;
    TField *C = MemTable2.FieldByName(QStringLiteral("C"));
    const TBookmark Group = MemTable2.GetBookmark();
    const bool Checked = C->AsBoolean();
    MemTable2.Edit();
    C->SetAsBoolean(!Checked);
    // The row stays in edit while the listing runs. A clear or a reload of the group list
    // meanwhile has already posted or dropped that edit, and then there is nothing to do.
    const auto StillEditing = [&] {
        return MemTable2.State() == TDataSetState::dsEdit && MemTable2.GetBookmark() == Group;
    };
    TListingOutcome Outcome;
    try {
        Outcome = ProcGroupFiles(!Checked);
    } catch (...) {
        // A failed tick is not stored, as with the check box.
        if (StillEditing())
            MemTable2.Cancel();
        throw;
    }
    // The row shows what holds before the user reads why.
    if (StillEditing()) {
        if (Outcome.Failed)
            MemTable2.Cancel();
        else
            MemTable2.Post();
    }
    TellListing(Outcome);
}

void TFrmMain::DBGrid2KeyUp(quint16 &Key, TShiftState Shift)
{
    Q_UNUSED(Shift);
    if (Key == 13 || Key == 32)
        DBGrid2DblClick();
}

void TFrmMain::pmiN1Click()
{
    pmiN1->setVisible(false);
    pmiC3->setVisible(true);
    DBGrid2->setEnabled(false);
    // What the run's listings had to tell, and how many of them brought no list.
    QStringList Problems;
    int Failed = 0;
    // A window closed during the run ends the program: nobody is left to read its message.
    const bool Shown = isVisible();
    const auto RunEndSteps = qScopeGuard([this] {
        DBGrid2->setEnabled(true);
        DBGrid1->SetFocus();
        pmiN1->setVisible(true);
        pmiC3->setVisible(false);
    });
    {
        DBGrid1->setEnabled(false);
        DBGrid1->BeginLayout();
        const auto FileGridEndSteps = qScopeGuard([this] {
            MemTable1.First();
            DBGrid1->EndLayout();
            DBGrid1->setEnabled(true);
        });
        ClearKeyword(DBGrid1);
        TField *C = MemTable2.FieldByName(QStringLiteral("C"));
        TField *Qun = MemTable2.FieldByName(QStringLiteral("Qun"));
        TField *QunID = MemTable2.FieldByName(QStringLiteral("QunID"));
        // The selection as the run starts. Each listing waits, and a clear or a new group
        // list can come meanwhile: a group is flipped only while it is still there and still
        // selected (a clear empties the selection, so the run flips no further group).
        const QList<TBookmark> Groups = DBGrid2->SelectedRows().Items();
        // A group whose listing failed is unticked again, so that a tick always means listed
        // files; the run goes on with the others and tells its problems once, at its end.
        const auto Untick = [&](const TBookmark &Group) {
            if (!MemTable2.BookmarkValid(Group))
                return;
            MemTable2.GotoBookmark(Group);
            MemTable2.Edit();
            C->SetAsBoolean(false);
            MemTable2.Post();
        };
        for (const TBookmark &Group : Groups) {
            if (pmiN1->isVisible())
                break; // the stop request
            if (!MemTable2.BookmarkValid(Group) || !DBGrid2->SelectedRows().Contains(Group))
                continue;
            MemTable2.GotoBookmark(Group);
            MemTable2.Edit();
            const bool Checked = !C->AsBoolean();
            C->SetAsBoolean(Checked);
            const QString GroupQun = Qun->AsString();
            const QString GroupId = QunID->AsString();
            MemTable2.Post();
            RemoveGroupFiles(GroupQun);
            if (!Checked)
                continue;
            TListingOutcome Outcome;
            try {
                Outcome = LoadGroupFiles(GroupQun, GroupId, Group);
            } catch (...) {
                Untick(Group);
                throw;
            }
            if (Outcome.Failed) {
                Untick(Group);
                // One that a sign-in overtook is unticked untold, and is not among the told ones.
                if (!Outcome.Message.isEmpty())
                    ++Failed;
            }
            if (!Outcome.Message.isEmpty())
                Problems.append(Outcome.Message);
        }
    }
    if (Shown && !isVisible())
        return;
    if (!Problems.isEmpty()) {
        QString Text = Problems.join(QStringLiteral("\n\n"));
        if (Failed > 0)
            Text += QStringLiteral("\n\n未能列出文件的群没有勾选。");
        ShowPlainMessage(this, Text);
    } else if (DBGrid2->SelectedRows().Count() >= 2 && !pmiN1->isVisible()) {
        ShowHint(this, QStringLiteral("“勾选/取消”操作已经成功完成！"));
    }
}

void TFrmMain::pmiC3Click()
{
    pmiC3->setVisible(false);
    pmiN1->setVisible(true);
}

void TFrmMain::BtnClearClick()
{
    // A download run stops as its cancel command would: its rows are about to go.
    if (FDownloading)
        pmiC1Click();
    ++FClearCount;
    TxtKeyword->setText(QString());
    MemTable1.EmptyTable();
    ClearKeyword(DBGrid1);
    UntickGroups();
    DBGrid2->SelectedRows().Clear();
}

void TFrmMain::UntickGroups()
{
    // The keyword goes first, so that no row it hides keeps its tick.
    ClearKeyword(DBGrid2);
    TField *C = MemTable2.FieldByName(QStringLiteral("C"));
    DBGrid2->BeginLayout();
    const auto Release = qScopeGuard([this] { DBGrid2->EndLayout(); });
    MemTable2.First();
    while (!MemTable2.Eof()) {
        MemTable2.Edit();
        C->SetAsBoolean(false);
        MemTable2.Post();
        MemTable2.Next();
    }
    MemTable2.First();
}

// ---- File grid display and copy

void TFrmMain::DBGrid1Columns2GetCellParams(bool EditMode, TColCellParams &Params)
{
    Q_UNUSED(EditMode);
    // Only the shown text changes: sorting still sees the byte count, while the keyword filter and
    // the find search the size as shown.
    if (Params.Text.isEmpty() || Params.Text.contains(QLatin1Char('B')))
        return;
    qint64 Size = 0;
    try {
        Size = ReadInteger(Params.Text);
    } catch (const EConvertError &) {
        Size = 0; // a text that is not a number shows as 0 B
    }
    Params.Text = FormatFileSize(Size);
}

QString TFrmMain::ShownQun(const QString &Qun, const QFontMetrics &Metrics, int Width)
{
    if (Metrics.horizontalAdvance(Qun) <= Width)
        return Qun;
    // The number is what tells groups of similar names apart: the name gives way, not it.
    const qsizetype Open = QunNumberStart(Qun);
    if (Open < 0)
        return Qun;
    const QString Number = Qun.mid(Open);
    const int NameWidth = Width - Metrics.horizontalAdvance(Number);
    if (NameWidth <= 0)
        return Number;
    return Metrics.elidedText(Qun.left(Open), Qt::ElideRight, NameWidth) + Number;
}

void TFrmMain::DBGrid1QunGetCellParams(const TColumn &Column, TColCellParams &Params) const
{
    // Only the drawing changes: the keyword filter, the find and the grid's own copy read the
    // whole text.
    if (!Params.Drawing)
        return;
    // The grid draws a cell's text a little in from the column's edges and ends what does not
    // fit in an ellipsis; a text that fits in this width keeps its end.
    constexpr int CellTextMargin = 6;
    // Measured as drawn: a zero-width character of the name shows as a mark of its own width.
    Params.Text = ShownQun(TDataGrid::VisibleText(Params.Text), QFontMetrics(Params.Font), Column.ShownWidth() - CellTextMargin);
}

void TFrmMain::pmiC2Click()
{
    // The rows the command acts on decide, as for "下载(&D)"; a row without a name adds no line
    // (an empty line would read as a file without a name) and stops nothing. The names come
    // straight from the records: visiting every row with the cursor would move the grid with it,
    // row after row.
    const QList<TBookmark> Rows = FileCommandRows();
    if (Rows.isEmpty())
        return;
    TColumn *FileName = DBGrid1->Columns()[FileNameColumn];
    const QString LineBreak = QStringLiteral("\r\n");
    // Room for names of a usual length from the start, so that a long selection's text is not
    // moved again and again as it grows.
    constexpr qsizetype UsualLine = 32;
    QString Names;
    Names.reserve(Rows.size() * UsualLine);
    qsizetype Copied = 0;
    qsizetype Nameless = 0;
    TBookmark Last;
    for (const TBookmark &Row : Rows) {
        const TMemRecord *Rec = MemTable1.RecordOf(Row);
        if (!Rec)
            continue;
        Last = Row;
        const qsizetype Before = Names.size();
        if (Copied > 0)
            Names += LineBreak;
        // As the file grid shows it: a name pasted elsewhere reads as in the list and is found
        // by the keyword box, and a tab or line break inside it cannot split it into lines.
        const qsizetype NameStart = Names.size();
        DBGrid1->AppendShownText(Names, Rec, FileName);
        if (Names.size() == NameStart) {
            Names.truncate(Before);
            ++Nameless;
            continue;
        }
        ++Copied;
    }
    // The last row of the list ends current, as after visiting them all; the cursor moves once.
    if (MemTable1.BookmarkValid(Last))
        MemTable1.GotoBookmark(Last);
    if (Copied == 0) {
        ShowHint(this, Nameless == 1 ? QStringLiteral("这个文件没有文件名，剪切板没有改变。")
                                     : QStringLiteral("选中的文件都没有文件名，剪切板没有改变。"));
        return;
    }
    // Blanks at either end of a name included: they are part of the name.
    QGuiApplication::clipboard()->setText(Names);
    QString Told = QStringLiteral("已经将文件名复制到剪切板！");
    if (Nameless > 0)
        Told += QStringLiteral("\n有 %1 个文件没有文件名，没有复制。").arg(Nameless);
    ShowHint(this, Told);
}

void TFrmMain::TxtKeywordKeyUp(quint16 &Key, TShiftState Shift)
{
    Q_UNUSED(Shift);
    if (Key == 13) {
        TxtKeyword->ButtonClick();
    } else if (Key == 27) {
        TxtKeyword->setText(QString());
        TxtKeyword->ButtonClick();
    }
}

void TFrmMain::TxtKeywordButtonClick()
{
    // The hidden keyword box has no search of its own: the grids' search boxes filter.
}

void TFrmMain::DBGrid1Columns2UpdateData(QString &Text, QVariant &Value, bool &UseText, bool &Handled)
{
    Q_UNUSED(Value);
    Q_UNUSED(UseText);
    Q_UNUSED(Handled);
    ShowPlainMessage(this, Text);
}
