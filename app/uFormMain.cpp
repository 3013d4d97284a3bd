#include "app/uFormMain.h"

#include "app/uApplication.h"
#include "app/uCookieList.h"
#include "app/uFormLogin.h"
#include "app/uMessageBox.h"
#include "app/uRandom.h"
#include "platform/cookiestore/InternetCookieStore.h"
#include "platform/core/Exception.h"
#include "platform/data/TField.h"
#include "platform/downloader/TIEDownload.h"
#include "platform/json/EJSONError.h"
#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanel.h"
#include "web/uFunction.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>

namespace {

const char *const MainCaption = "Tolvane V1.06 - By Talvik 2015.03";

struct TFieldDef
{
    const char *Name;
    TFieldType Type;
    int Size; // characters, for text fields
};

// The file table: one row per shared file of the ticked groups.
const TFieldDef FileFields[] = {
    {"Qun", TFieldType::ftString, 128},
    {"FileName", TFieldType::ftString, 512},
    {"FileSize", TFieldType::ftLargeint, 0},
    {"Uploador", TFieldType::ftString, 255},
    {"CreateTime", TFieldType::ftString, 20},
    {"DownTimes", TFieldType::ftLargeint, 0},
    {"ExpireTime", TFieldType::ftString, 20},
    {"URL", TFieldType::ftString, 255},
};

// The group table: one row per group of the signed-in user.
const TFieldDef GroupFields[] = {
    {"QunID", TFieldType::ftLargeint, 0},
    {"QunName", TFieldType::ftString, 128},
    {"C", TFieldType::ftBoolean, 0},
    {"Qun", TFieldType::ftString, 128},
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
const TColumnDef FileColumns[] = {
    {"Qun", "群", 90, true, false, true, false},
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

void TFrmMain::GroupSpaceGet(const QString &PathAndQuery, THTTPResult &Result)
{
    QString Cookie = CookieListToString(COOKIE);
    HTTPGet(GroupSpaceAddress(PathAndQuery), GroupSpaceAddress(QStringLiteral("/group")), QString(),
            Cookie, Result);
    COOKIE = CookieStringToList(Cookie);
}

// ---- Downloads

namespace {

// The address of a file on the file host: the host's address as the service gave it, "/", and the
// file name percent-encoded as UTF-8, so that a name with "#", "?", "%", blanks or Chinese
// characters names that file and not another address.
QString FileHostAddress(const QString &BaseUrl, const QString &FileName)
{
    return BaseUrl + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(FileName));
}

} // namespace

void TFrmMain::ConnectDownloadFlow()
{
    IEDownload1 = new TIEDownload(this);
    IEDownload1->OnProgress = std::bind_front(&TFrmMain::IEDownload1Progress, this);
    ExecSaveDialog = [this] { return dlgSave1->exec() == QDialog::Accepted; };
    connect(pmiD1, &QAction::triggered, this, Guarded([this](bool) { pmiD1Click(); }));
    connect(pmiC1, &QAction::triggered, this, Guarded([this](bool) { pmiC1Click(); }));
    connect(pm2, &QMenu::aboutToShow, this, Guarded([this] { pm2Popup(); }));
}

void TFrmMain::pmiD1Click()
{
    if (!MemTable1.FieldByName(QStringLiteral("URL"))->AsString().isEmpty())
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
    dlgSave1->selectFile(MemTable1.FieldByName(QStringLiteral("FileName"))->AsString());
    if (!ExecSaveDialog())
        return;
    // Only the folder of the chosen path is used: every file keeps its row's name.
    const QString Folder = QFileInfo(dlgSave1->selectedFiles().value(0)).absolutePath() + QLatin1Char('/');

    {
        DBGrid1->setEnabled(false);
        DBGrid1->BeginLayout();
        DBGrid2->setEnabled(false);
        const auto Closing = qScopeGuard([this] {
            DBGrid1->EndLayout();
            DBGrid1->setEnabled(true);
            DBGrid1->SetFocus();
            DBGrid2->setEnabled(true);
            RzStatusPane1->clear();
            RzStatusPane2->clear();
        });

        Randomize();
        DBGrid1->SetTag(0);
        // The rows as they are selected now. "清空" and the sign-in stay usable during the
        // waits and may empty the file table; a row that is gone is passed over.
        const QList<TBookmark> Rows = DBGrid1->SelectedRows().Items();
        for (qsizetype I = 0; I < Rows.size(); ++I) {
            if (DBGrid1->Tag() > 0)
                break;
            if (!MemTable1.BookmarkValid(Rows[I]))
                continue;
            RzStatusPane2->setText(
                QStringLiteral("进度：%1/%2").arg(I + 1).arg(DBGrid1->SelectedRows().Count()));
            MemTable1.GotoBookmark(Rows[I]);
            DownloadRow(Rows[I], Folder);
        }
    }

    if (DBGrid1->SelectedRows().Count() >= 2)
        ShowHint(this, DBGrid1->Tag() != 0 ? QStringLiteral("下载过程中被用户终止，部分文件已下载！")
                                           : QStringLiteral("文件已经被全部下载完毕！"));
}

QString TFrmMain::GroupIdOfQun(const QString &Qun)
{
    // The group list writes the group's name, then its number in parentheses. A name may hold
    // parentheses of its own ("户外(周末)群"), so the number is in the last pair, not the first.
    const qsizetype Open = Qun.lastIndexOf(QLatin1Char('('));
    return Open < 0 ? QString() : GetStrBetween(Qun.mid(Open), QStringLiteral("("), QStringLiteral(")"));
}

void TFrmMain::DownloadRow(const TBookmark &Row, const QString &Folder)
{
    const QString Qun = MemTable1.FieldByName(QStringLiteral("Qun"))->AsString();
    const QString FileName = MemTable1.FieldByName(QStringLiteral("FileName"))->AsString();
    const QString Path = MemTable1.FieldByName(QStringLiteral("URL"))->AsString();
    DOWDLOADING_FILENAME = FileName;

    THTTPResult Result;
    GroupSpaceGet(QStringLiteral("/cgi-bin/group_share_get_downurl?uin=") + APP_QQ
                      + QStringLiteral("&groupid=") + GroupIdOfQun(Qun)
                      + QStringLiteral("&pa=") + QString(Path).replace(QLatin1Char('/'), QStringLiteral("%2F"))
                      + QStringLiteral("&r=") + FloatToStr(Random())
                      + QStringLiteral("&charset=utf-8&g_tk=") + APP_GTK,
                  Result);
    // The row may have gone while the request waited.
    if (!MemTable1.BookmarkValid(Row))
        return;
    MemTable1.GotoBookmark(Row);

    const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Result.HTML);
    const TJSONValue *Data = Answer ? Answer->Get(QStringLiteral("data")) : nullptr;
    if (!Data)
        return;
    // A "data" that is no object, or one without "url" or "cookie", raises: the run ends.
    const TJSONObject &Link = Data->AsObject();
    const QString Address = FileHostAddress(Link.Required(QStringLiteral("url")).Value(), FileName);
    const QString Cookie = Link.Required(QStringLiteral("cookie")).Value();
    if (!Address.startsWith(QLatin1String("http")))
        return;

    FetchFile(Address, Cookie, FileName, Folder);
    if (MemTable1.BookmarkValid(Row))
        MemTable1.GotoBookmark(Row);
}

void TFrmMain::FetchFile(const QString &Address, const QString &Cookie, const QString &FileName,
                         const QString &Folder)
{
    const std::unique_ptr<TIEDownload> Download = std::make_unique<TIEDownload>(this);
    IED = Download.get();
    const auto Release = qScopeGuard([this] { IED = nullptr; });
    IED->OpenDownloadFolder = false;
    IED->OnProgress = std::bind_front(&TFrmMain::IEDownload1Progress, this);
    InternetSetCookie(Address, QStringLiteral("FTN5K"), Cookie);
    IED->AdditionalHeader.append(QStringLiteral("Referer: ") + GroupSpaceAddress(QStringLiteral("/group")));
    IED->Go(Address, FileName, Folder);
}

// ---- Sign-in and group list

namespace {

// A member of the group list answer that must be an object or an array when present.
const TJSONObject &GroupListObject(const TJSONValue &Value, const QString &What)
{
    if (!Value.IsObject())
        throw EJSONTypeError(QStringLiteral("Group list: %1 is %2, not an object")
                                 .arg(What, TJSONValue::KindName(Value.Kind())));
    return static_cast<const TJSONObject &>(Value);
}

const TJSONArray &GroupListArray(const TJSONValue &Value, const QString &What)
{
    if (!Value.IsArray())
        throw EJSONTypeError(QStringLiteral("Group list: %1 is %2, not an array")
                                 .arg(What, TJSONValue::KindName(Value.Kind())));
    return static_cast<const TJSONArray &>(Value);
}

// A group number: a decimal integer, optionally signed, in the 64-bit signed range; anything
// else raises EConvertError.
qint64 GroupNumber(const QString &Text)
{
    static const QRegularExpression Decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool Ok = false;
    const qlonglong Value = Decimal.match(Text).hasMatch() ? Text.toLongLong(&Ok, 10) : 0;
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return Value;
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

    APP_QQ = CookieValue(COOKIE, QStringLiteral(" uin"));
    if (APP_QQ.isEmpty())
        APP_QQ = CookieValue(COOKIE, QStringLiteral("uin"));
    APP_GTK = CookieValue(COOKIE, QStringLiteral(" g_tk"));
    if (APP_GTK.isEmpty())
        APP_GTK = CookieValue(COOKIE, QStringLiteral("g_tk"));
    APP_QQ = TrimUin(APP_QQ);

    LoadGroupList();
    if (!Self)
        return;
    ClearFileList();
}

void TFrmMain::LoadGroupList()
{
    // Nothing in the address is encoded; the cache-buster carries the user's decimal separator.
    THTTPResult Result;
    const QPointer<TFrmMain> Self(this);
    GroupSpaceGet(QStringLiteral("/cgi-bin/get_group_list?uin=") + APP_QQ
                      + QStringLiteral("&ua=&random=") + FloatToStr(Random())
                      + QStringLiteral("&g_tk=") + APP_GTK,
                  Result);
    // The wait dispatched messages; the group table is taken as it is now.
    if (!Self)
        return;

    if (const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Result.HTML)) {
        const TJSONValue *Data = Answer->Get(QStringLiteral("data"));
        const TJSONValue *Group =
            Data ? GroupListObject(*Data, QStringLiteral("\"data\"")).Get(QStringLiteral("group")) : nullptr;
        if (Group) {
            const TJSONArray &Groups = GroupListArray(*Group, QStringLiteral("\"data.group\""));
            MemTable2.First();
            MemTable2.EmptyTable();
            TDBGridSearchPanel *SearchPanel = DBGrid2->SearchPanel();
            SearchPanel->SetSearchingText(QString());
            SearchPanel->CancelSearchFilter();
            // Each row goes in before the one inserted just before it: the array's last item
            // ends on top and is the current row.
            for (int I = 0; I < Groups.Count(); ++I) {
                const TJSONObject &Item =
                    GroupListObject(Groups.Item(I), QStringLiteral("item %1 of \"data.group\"").arg(I));
                const QString GroupId = Item.Required(QStringLiteral("groupid")).Value();
                const qint64 QunID = GroupNumber(GroupId);
                const QString QunName = Item.Required(QStringLiteral("groupname")).Value();
                MemTable2.InsertRecord({QunID, QunName, false,
                                        QunName + QLatin1Char('(') + GroupId + QLatin1Char(')')});
            }
        }
    }
    DBGrid2->setFocus();
}
