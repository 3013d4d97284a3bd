// One application and one cancel of the grid's keyword filter at 10,000, 100,000 and 1,000,000
// file rows, for a keyword on about 18% of the rows, one on about 1% and one on none, side by side
// with (a) a QSortFilterProxyModel with a case-insensitive fixed-string filter over all columns
// (up to 100,000 rows) and (b) a plain loop that upper-cases each column text and searches it.
// As in the main window's file grid, the size column shows sizes with units through its cell
// display event, and that shown text is what every side searches.

#include "bench/search/FileRows.h"

#include "platform/widgets/TColumn.h"
#include "search/TDBGrid.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanel.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemRecord.h"
#include "web/uFunction.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char *const Shown[] = {"Qun", "FileName", "FileSize", "Uploador", "CreateTime", "DownTimes", "ExpireTime"};

// The text a cell of the field shows: the size column with units, the others as stored.
QString ShownText(const TField *F, const TMemRecord *Rec)
{
    if (F->FieldName() == QLatin1String("FileSize"))
        return FormatFileSize(F->ValueOf(Rec).toLongLong());
    return F->DisplayTextOf(Rec);
}

double Ms(QElapsedTimer &T)
{
    return double(T.nsecsElapsed()) / 1e6;
}

// Median of a few runs of Work, in milliseconds; Between runs between them, untimed.
template <class W, class B>
double Median(int Runs, W Work, B Between)
{
    std::vector<double> Times;
    for (int I = 0; I < Runs; ++I) {
        QElapsedTimer T;
        T.start();
        Work();
        Times.push_back(Ms(T));
        Between();
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

long RssMiB()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::stol(Line.substr(6)) / 1024;
    return -1;
}

// The shown columns of the table as a read-only model, for the proxy baseline.
class TableModel : public QAbstractTableModel
{
public:
    explicit TableModel(TMemTable &T) : FT(T)
    {
        for (const char *N : Shown)
            FFields.push_back(T.FieldByName(N));
    }
    int rowCount(const QModelIndex &) const override { return FT.RecordCount(); }
    int columnCount(const QModelIndex &) const override { return int(FFields.size()); }
    QVariant data(const QModelIndex &I, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        return ShownText(FFields[size_t(I.column())], FT.RecordAt(I.row()));
    }

private:
    TMemTable &FT;
    std::vector<TField *> FFields;
};

// The plain loop: every shown column's text upper-cased and searched, per record.
int PlainLoop(TMemTable &T, const QString &Key)
{
    const QString UKey = Key.toUpper();
    std::vector<TField *> Fields;
    for (const char *N : Shown)
        Fields.push_back(T.FieldByName(N));
    int Hits = 0;
    for (int R = 0, N = T.RecordCount(); R < N; ++R) {
        const TMemRecord *Rec = T.RecordAt(R);
        for (TField *F : Fields)
            if (ShownText(F, Rec).toUpper().contains(UKey)) {
                ++Hits;
                break;
            }
    }
    return Hits;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QString Keys[] = {".mp4", "会议纪要", "不存在的关键字"};
    const char *KeyNames[] = {"~18% scattered", "~1%", "none"};

    std::printf("apply and cancel: the synchronous filter work and the grid's reset; paint: the slowest repaint after an apply\n");
    std::printf("size     keyword         match%%  apply ms  cancel ms  paint ms  cold ms  proxy ms  plain ms  apply/plain  cancel/plain  proxy/plain\n");
    // Sizes may be given on the command line ("100000"); the three sizes by default.
    std::vector<int> Sizes = {10000, 100000, 1000000};
    if (argc > 1) {
        Sizes.clear();
        for (int I = 1; I < argc; ++I)
            Sizes.push_back(std::atoi(argv[I]));
    }
    for (const int Size : Sizes) {
        const long RssStart = RssMiB();
        TMemTable Table;
        FillFileRows(Table, Size);
        TDataSource Source(&Table);
        TDBGrid Grid;
        for (const char *N : Shown)
            Grid.Columns().Add(N);
        Grid.Columns().Add("URL")->SetVisible(false);
        Grid.Columns()[2]->OnGetCellParams = [](TColumn *, bool, TColCellParams &Params) {
            Params.Text = FormatFileSize(Params.Text.toLongLong());
        };
        Grid.SetOptions(Grid.Options() | dgRowSelect | dgMultiSelect);
        Grid.SearchPanel()->SetEnabled(true);
        Grid.SearchPanel()->SetFilterOnTyping(true);
        Grid.SetDataSource(&Source);
        Grid.resize(900, 600);
        Grid.show();
        QApplication::processEvents();
        const long RssBefore = RssMiB();

        // The first keystroke after the rows came builds every record's text cache.
        QElapsedTimer Cold;
        Cold.start();
        Grid.ApplySearchFilter("x");
        QApplication::processEvents();
        const double ColdMs = Ms(Cold);
        Grid.CancelSearchFilter();
        QApplication::processEvents();
        const long RssAfter = RssMiB();

        std::unique_ptr<TableModel> Model;
        std::unique_ptr<QSortFilterProxyModel> Proxy;
        std::unique_ptr<QTableView> View;
        const bool GridOnly = qEnvironmentVariableIsSet("SEARCH_BENCH_GRID_ONLY"); // for profiling
        if (Size <= 100000 && !GridOnly) {
            Model = std::make_unique<TableModel>(Table);
            Proxy = std::make_unique<QSortFilterProxyModel>();
            Proxy->setSourceModel(Model.get());
            Proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
            Proxy->setFilterKeyColumn(-1);
            View = std::make_unique<QTableView>();
            View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            View->setModel(Proxy.get());
            View->resize(900, 600);
            View->show();
            QApplication::processEvents();
        }

        for (int K = 0; K < 3; ++K) {
            const QString Key = Keys[K];
            const int Runs = Size >= 1000000 ? 3 : 5;
            int Matched = 0;
            // The synchronous work of a keystroke (the table's pass and the grid's one reset),
            // and apart from it the repaint that follows in the event loop.
            double ApplyPaint = 0;
            const double Apply = Median(Runs, [&] {
                Grid.ApplySearchFilter(Key);
                Matched = Table.RecordCount();
            }, [&] {
                QElapsedTimer P;
                P.start();
                QApplication::processEvents();
                ApplyPaint = std::max(ApplyPaint, Ms(P));
                Grid.CancelSearchFilter();
                QApplication::processEvents();
            });
            const double Cancel = Median(Runs, [&] { Grid.CancelSearchFilter(); }, [&] {
                QApplication::processEvents();
                Grid.ApplySearchFilter(Key);
                QApplication::processEvents();
            });
            Grid.CancelSearchFilter();
            QApplication::processEvents();

            double ProxyMs = -1;
            if (Proxy) {
                ProxyMs = Median(3, [&] {
                    Proxy->setFilterFixedString(Key);
                    QApplication::processEvents();
                }, [&] { Proxy->setFilterFixedString(QString()); QApplication::processEvents(); });
            }
            int PlainHits = 0;
            const double Plain = GridOnly ? 1 : Median(Runs, [&] { PlainHits = PlainLoop(Table, Key); }, [] {});
            if (!GridOnly && PlainHits != Matched)
                std::printf("MISMATCH: grid kept %d rows, plain loop %d\n", Matched, PlainHits);

            char ProxyText[32] = "      -";
            char ProxyRatio[32] = "     -";
            if (ProxyMs >= 0) {
                std::snprintf(ProxyText, sizeof ProxyText, "%8.1f", ProxyMs);
                std::snprintf(ProxyRatio, sizeof ProxyRatio, "%6.1fx", ProxyMs / Plain);
            }
            std::printf("%-8d %-15s %5.1f%%  %8.2f  %9.2f  %8.2f  %7.1f  %s  %8.2f  %10.2fx  %11.2fx  %s\n", Size,
                        KeyNames[K], 100.0 * Matched / Size, Apply, Cancel, ApplyPaint, ColdMs, ProxyText, Plain,
                        Apply / Plain, Cancel / Plain, ProxyRatio);
            std::fflush(stdout);
        }
        std::printf("         memory: table and grid %ld MiB, with the text caches %ld MiB", RssBefore - RssStart,
                    RssAfter - RssStart);
        if (Size >= 100000)
            std::printf(" (%.1f MiB per 100,000 rows)", double(RssAfter - RssStart) * 100000.0 / Size);
        std::printf("\n");
    }
    return 0;
}
