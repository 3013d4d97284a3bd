// The main window's file list against what the same work costs with plain containers, in the
// same run (offscreen, medians of several rounds):
// - one listing: an answer of 10,000 items into a file table that already holds 100,000 rows,
//   from the answer's text to the rows painted, against nlohmann/json parsing the same text and
//   appending the same eight values per item to a std::vector that holds 100,000 rows;
// - unticking a group whose 10,000 rows sit in the middle of 100,000, against std::erase_if;
// - "清空" on 100,000 file rows and 500 ticked groups, against clearing the vector and the ticks;
// - the grid painted with the size column's text with units against plain number cells (the
//   text of the cells alone for information);
// - "复制文件名(&C)" over 100,000 selected rows, from the click to the text on the clipboard,
//   against joining the same names with CR LF in a plain loop.
// The two clicks are judged on the removal they do, as their baselines paint nothing; the same
// clicks with the repaint of both grids after them are printed for information.
// Also, for information, the whole listing with its request to a local server.

#include "app/uFormMain.h"
#include "platform/data/TField.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TBookmarkList.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int TableRows = 100000;
constexpr int AnswerItems = 10000;
constexpr int GroupRows = 10000;
constexpr int TickedGroups = 500;
constexpr int Rounds = 5;
constexpr int Paints = 50;

const QString ListedQun = QStringLiteral("技术交流群(100200)");
const QString UntickedQun = QStringLiteral("摄影爱好者(300400)");

// One file row as the baseline keeps it: the eight values of the file table.
struct TPlainRow
{
    QString Qun;
    QString FileName;
    qint64 FileSize = 0;
    QString Uploador;
    QString CreateTime;
    qint64 DownTimes = 0;
    QString ExpireTime;
    QString Url;
};

struct TPlainGroup
{
    qint64 QunID = 0;
    QString QunName;
    bool C = false;
    QString Qun;
};

TPlainRow MakeRow(int I, const QString &Qun)
{
    return {Qun,
            QStringLiteral("项目资料_%1_final.zip").arg(I),
            qint64(I) * 7919 % 5000000000LL,
            QStringLiteral("member%1(%2)").arg(I % 300).arg(20000 + I % 300),
            QStringLiteral("2015-03-%1 12:%2:07").arg(1 + I % 28, 2, 10, QLatin1Char('0')).arg(I % 60, 2, 10, QLatin1Char('0')),
            qint64(I % 977),
            I % 3 ? QStringLiteral("永不过期") : QStringLiteral("2015-03-08 12:00:07"),
            QStringLiteral("/104/%1-%2").arg(I).arg(I * 31)};
}

QString OtherQun(int I)
{
    return QStringLiteral("group %1(%2)").arg(I % 40).arg(100000 + I % 40);
}

// The answer of the group space for one group: a callback around the JSON, 10,000 items with
// Chinese and ASCII names (some with backslashes), sizes past 4 GiB and both kinds of busid.
QString MakeAnswer()
{
    std::string Text = "_Callback({\"ec\":0,\"data\":{\"item\":[";
    for (int I = 0; I < AnswerItems; ++I) {
        if (I)
            Text += ',';
        Text += "{\"bus_id\":" + std::to_string(I) + ",\"createtime\":" + std::to_string(1420000000 + I * 613)
                + ",\"busid\":" + (I % 4 ? "104" : "102") + ",\"filename\":\"会议纪要\\\\" + std::to_string(I)
                + " report.docx\",\"filesize\":" + std::to_string(qint64(I) * 524287 % 6000000000LL)
                + ",\"uploadnick\":\"小明" + std::to_string(I % 50) + "\",\"uploaduin\":" + std::to_string(10000 + I % 977)
                + ",\"downloadtimes\":" + std::to_string(I % 300) + ",\"filepath\":\"/104/" + std::to_string(I)
                + "-9c1e-4b7d\",\"md5\":\"\",\"remark\":\"\"}";
    }
    Text += "],\"total\":" + std::to_string(AnswerItems) + "}});";
    return QString::fromStdString(Text);
}

qint64 Nanoseconds(const std::function<void()> &Work)
{
    QElapsedTimer Timer;
    Timer.start();
    Work();
    return Timer.nsecsElapsed();
}

double MedianMs(std::vector<qint64> V)
{
    std::sort(V.begin(), V.end());
    return double(V[V.size() / 2]) / 1e6;
}

} // namespace

class TFileListBench
{
public:
    TFileListBench()
        : FAnswer(MakeAnswer())
        , FServer([this](const RecordedRequest &, int) {
            return ServerReply::Answer(200, "OK", {{"Content-Type", "application/json; charset=utf-8"}},
                                       FAnswer.toUtf8());
        })
        , FForm(QStringLiteral("127.0.0.1:%1").arg(FServer.Port()))
    {
        FForm.showNormal();
        FForm.resize(1280, 800);
        QApplication::processEvents();
    }

    void Run()
    {
        std::vector<qint64> List, ListBase, Untick, UntickBase, Clear, ClearBase, Http;
        std::vector<qint64> UntickTable, ClearTable; // the same clicks, the repaint after them not timed
        int Layouts = 0;
        for (int Round = 0; Round < Rounds; ++Round) {
            FillFiles(-1);
            const QMetaObject::Connection Counting = QObject::connect(
                    FForm.DBGrid1->model(), &QAbstractItemModel::modelReset, [&Layouts] { ++Layouts; });
            List.push_back(Nanoseconds([&] {
                FForm.ListGroupFiles(ListedQun, FAnswer);
                ShowRows();
            }));
            QObject::disconnect(Counting);
            ListBase.push_back(ListBaseline());

            FillFiles(-1);
            Http.push_back(Nanoseconds([&] {
                FForm.LoadGroupFiles(ListedQun, QStringLiteral("100200"));
                ShowRows();
            }));

            FillFiles((TableRows - GroupRows) / 2);
            FillGroups(1, UntickedQun);
            Untick.push_back(Nanoseconds([&] {
                FForm.ProcGroupFiles(false);
                ShowRows();
            }));
            UntickBase.push_back(UntickBaseline());

            FillFiles((TableRows - GroupRows) / 2);
            FillGroups(1, UntickedQun);
            UntickTable.push_back(Nanoseconds([&] { FForm.ProcGroupFiles(false); }));
            ShowRows();

            FillFiles(-1);
            FillGroups(TickedGroups, QString());
            Clear.push_back(Nanoseconds([&] {
                FForm.BtnClearClick();
                ShowRows();
            }));
            ClearBase.push_back(ClearBaseline());

            FillFiles(-1);
            FillGroups(TickedGroups, QString());
            ClearTable.push_back(Nanoseconds([&] { FForm.BtnClearClick(); }));
            ShowRows();
        }

        std::printf("%-58s %10s %12s %7s %7s\n", "step (median of 5)", "window ms", "baseline ms", "ratio", "target");
        bool Met = true;
        // A judged line counts towards the verdict; an informing one shows where time goes.
        const auto Line = [&Met](const char *Name, const std::vector<qint64> &A, const std::vector<qint64> &B, double Target) {
            const double Ratio = MedianMs(A) / MedianMs(B);
            if (Target > 0)
                Met = Met && Ratio <= Target;
            std::printf("%-58s %10.2f %12.2f %7.2f %7s\n", Name, MedianMs(A), MedianMs(B), Ratio,
                        Target > 0 ? qPrintable(QStringLiteral("%1").arg(Target)) : "-");
        };
        Line("listing: 10,000 items into 100,000 rows, text to shown", List, ListBase, 3);
        // The baselines remove rows and paint nothing, so the clicks are judged on the removal
        // they do; the repaint of the two grids after it is shown too.
        Line("untick: 10,000 rows in the middle of 100,000", UntickTable, UntickBase, 3);
        Line("clear: 100,000 file rows and 500 ticked groups", ClearTable, ClearBase, 3);
        Line("  untick, with the repaint of both grids after it", Untick, UntickBase, 0);
        Line("  clear, with the repaint of both grids after it", Clear, ClearBase, 0);

        std::vector<qint64> SizeCells, NumberCells, SizePaint, NumberPaint;
        CellCosts(SizeCells, NumberCells, SizePaint, NumberPaint);
        Line("painting the grid with sizes with units vs byte counts", SizePaint, NumberPaint, 1.25);
        Line("  the size cells' text alone vs plain number cells", SizeCells, NumberCells, 0);

        std::vector<qint64> Copy, CopyBase, CopyShown;
        CopyCosts(Copy, CopyBase, CopyShown);
        Line("copy: the names of 100,000 selected rows vs a plain join", Copy, CopyBase, 3);
        Line("  copy, with the repaint of the grid after it", CopyShown, CopyBase, 0);
        std::printf("target: every judged ratio within its target -> %s\n", Met ? "met" : "NOT met");
        std::printf("the file grid laid itself out %d time(s) per listing\n", Layouts / Rounds);
        std::printf("for information, the listing with its request to a local server: %.2f ms\n", MedianMs(Http));
    }

private:
    // 100,000 file rows; from At on, GroupRows of them belong to UntickedQun (none for -1).
    void FillFiles(int At)
    {
        TMemTable &T = FForm.MemTable1;
        T.EmptyTable();
        T.DisableControls();
        for (int I = 0; I < TableRows; ++I) {
            const TPlainRow R = MakeRow(I, At >= 0 && I >= At && I < At + GroupRows ? UntickedQun : OtherQun(I));
            T.AppendRecord({R.Qun, R.FileName, R.FileSize, R.Uploador, R.CreateTime, R.DownTimes, R.ExpireTime, R.Url});
        }
        T.First();
        T.EnableControls();
        ShowRows();
    }

    // Count ticked groups; the first one's Qun is FirstQun when given. The first row is current.
    void FillGroups(int Count, const QString &FirstQun)
    {
        TMemTable &T = FForm.MemTable2;
        T.EmptyTable();
        for (int I = 0; I < Count; ++I) {
            const QString Qun = I == 0 && !FirstQun.isEmpty() ? FirstQun : QStringLiteral("群%1(%2)").arg(I).arg(500000 + I);
            T.AppendRecord({500000 + I, QStringLiteral("群%1").arg(I), true, Qun});
        }
        T.First();
        ShowRows();
    }

    // The rows on screen painted now, as the user sees them.
    void ShowRows()
    {
        FForm.DBGrid1->viewport()->repaint();
        FForm.DBGrid2->viewport()->repaint();
    }

    std::vector<TPlainRow> PlainRows(int At) const
    {
        std::vector<TPlainRow> Rows;
        for (int I = 0; I < TableRows; ++I)
            Rows.push_back(MakeRow(I, At >= 0 && I >= At && I < At + GroupRows ? UntickedQun : OtherQun(I)));
        return Rows;
    }

    static QString Text(const nlohmann::json &Value)
    {
        return Value.is_string() ? QString::fromStdString(Value.get<std::string>()) : QString::fromStdString(Value.dump());
    }

    qint64 ListBaseline() const
    {
        std::vector<TPlainRow> Rows = PlainRows(-1);
        return Nanoseconds([&] {
            const QByteArray Bytes = FAnswer.toUtf8();
            const qsizetype First = Bytes.indexOf('{');
            const qsizetype Last = Bytes.lastIndexOf('}');
            const nlohmann::json Answer = nlohmann::json::parse(Bytes.constData() + First, Bytes.constData() + Last + 1);
            const QString TimeSep = TFrmMain::TimeSeparator();
            for (const nlohmann::json &Item : Answer["data"]["item"]) {
                const qint64 CreateTime = Item["createtime"].get<qint64>();
                TPlainRow Row;
                Row.Qun = ListedQun;
                Row.FileName = Text(Item["filename"]).remove(QLatin1Char('\\'));
                Row.FileSize = Item["filesize"].get<qint64>();
                Row.Uploador = Text(Item["uploadnick"]) + QLatin1Char('(') + Text(Item["uploaduin"]) + QLatin1Char(')');
                Row.CreateTime = TFrmMain::UnixTimeText(CreateTime, 0, TimeSep);
                Row.DownTimes = Item["downloadtimes"].get<qint64>();
                Row.ExpireTime = Text(Item["busid"]) == QLatin1String("102")
                        ? QStringLiteral("永不过期") : TFrmMain::UnixTimeText(CreateTime, 168 * 3600, TimeSep);
                Row.Url = Text(Item["filepath"]);
                Rows.push_back(std::move(Row));
            }
        });
    }

    qint64 UntickBaseline() const
    {
        std::vector<TPlainRow> Rows = PlainRows((TableRows - GroupRows) / 2);
        return Nanoseconds([&] { std::erase_if(Rows, [](const TPlainRow &R) { return R.Qun == UntickedQun; }); });
    }

    qint64 ClearBaseline() const
    {
        std::vector<TPlainRow> Rows = PlainRows(-1);
        std::vector<TPlainGroup> Groups;
        for (int I = 0; I < TickedGroups; ++I)
            Groups.push_back({500000 + I, QStringLiteral("群%1").arg(I), true, QStringLiteral("群%1(%2)").arg(I).arg(500000 + I)});
        return Nanoseconds([&] {
            Rows.clear();
            for (TPlainGroup &G : Groups)
                G.C = false;
        });
    }

    // The size column's cells with and without their units: the text of every cell, and the
    // painting of the grid's rows on screen.
    void CellCosts(std::vector<qint64> &SizeCells, std::vector<qint64> &NumberCells, std::vector<qint64> &SizePaint,
                   std::vector<qint64> &NumberPaint)
    {
        FillFiles(-1);
        TDBGrid *Grid = FForm.DBGrid1;
        TColumn *Size = Grid->Columns()[2];
        TColumn *Number = Grid->Columns()[5]; // DownTimes: plain digits
        const TColCellParamsEvent Units = Size->OnGetCellParams;
        qint64 Sink = 0;
        const auto PaintRounds = [&] {
            for (int I = 0; I < Paints; ++I) {
                Grid->SetTopRow(I * 997 % (TableRows - 100));
                Grid->viewport()->repaint();
            }
        };
        for (int Round = 0; Round < Rounds; ++Round) {
            SizeCells.push_back(Nanoseconds([&] {
                for (int Row = 0; Row < TableRows; ++Row)
                    Sink += Grid->CellText(Row, Size).size();
            }));
            NumberCells.push_back(Nanoseconds([&] {
                for (int Row = 0; Row < TableRows; ++Row)
                    Sink += Grid->CellText(Row, Number).size();
            }));
            SizePaint.push_back(Nanoseconds(PaintRounds));
            Size->OnGetCellParams = nullptr;
            NumberPaint.push_back(Nanoseconds(PaintRounds));
            Size->OnGetCellParams = Units;
        }
        if (Sink == 42)
            std::printf(" ");
    }

    // "复制文件名(&C)" with every one of the 100,000 file rows selected and the first row current,
    // its confirmation answered at once; the baseline joins the same names as a plain loop would.
    void CopyCosts(std::vector<qint64> &Copy, std::vector<qint64> &CopyBase, std::vector<qint64> &CopyShown)
    {
        FillFiles(-1);
        TMemTable &T = FForm.MemTable1;
        TBookmarkList &Selected = FForm.DBGrid1->SelectedRows();
        for (int I = 0; I < TableRows; ++I)
            Selected.Add(T.BookmarkOf(T.RecordAt(I)));
        std::vector<QString> Names;
        for (int I = 0; I < TableRows; ++I)
            Names.push_back(MakeRow(I, OtherQun(I)).FileName);
        TMessageBoxRecorder Boxes;
        const QString LineBreak = QStringLiteral("\r\n");
        qsizetype Sink = 0;
        for (int Round = 0; Round < Rounds; ++Round) {
            T.First();
            ShowRows();
            Copy.push_back(Nanoseconds([&] { FForm.pmiC2Click(); }));
            Sink += QGuiApplication::clipboard()->text().size();
            T.First();
            ShowRows();
            CopyShown.push_back(Nanoseconds([&] {
                FForm.pmiC2Click();
                ShowRows();
            }));
            CopyBase.push_back(Nanoseconds([&] {
                QString Text;
                for (size_t I = 0; I < Names.size(); ++I) {
                    if (I > 0)
                        Text += LineBreak;
                    Text += Names[I];
                }
                Sink += Text.size();
            }));
        }
        Selected.Clear();
        if (Sink == 42 || Boxes.Requests.size() != 2 * Rounds)
            std::printf("the copy did not run as expected\n");
    }

    QString FAnswer;
    LocalHttpServer FServer;
    TFrmMain FForm;
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    TFileListBench Bench;
    Bench.Run();
    return 0;
}
