// Times the file table's bulk operations on 100,000 realistic file rows against a plain
// std::vector doing the same work in the same run, and measures the table's memory.
//
//   insert   rows one by one at the first row under DisableControls (baseline: push_back copies)
//   filter   one full re-evaluation of an extra filter item (baseline: the same predicate per row)
//   sort     local sort by a text and by a number field (baseline: std::stable_sort, same compare)
//   empty    EmptyTable (baseline: clearing the vector)
//   remove   DeleteRecords of one group's 10,000 rows from the middle (baseline: std::erase_if on
//            a vector of the same rows with the same test), and the row-by-row walk beside it
//   lookup   record to row after deletes, first look (order keys) and again (checked hint)
//            (baseline: a hash map from record to row)

#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/data/TMemTable.h"

#include <QString>
#include <QVariant>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Rows = 100000;
constexpr int Repeats = 5;
constexpr int FieldCount = 8;
using TRow = std::array<QVariant, FieldCount>;

// A row as the file list builds it: group key, name, size, uploader, times, downloads, path.
TRow MakeRow(std::mt19937 &Rng)
{
    static const char16_t *const Words[] = {u"项目资料", u"会议纪要", u"Setup", u"课件", u"report",
                                            u"第三季度", u"照片", u"final", u"教程", u"😀合集"};
    static const char *const Ext[] = {".docx", ".zip", ".pdf", ".rar", ".mp4", ".xlsx"};
    auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
    const qint64 Group = 100000000 + Pick(400);
    QString Name;
    for (int W = 1 + Pick(4); W > 0; --W)
        Name += QString::fromUtf16(Words[Pick(10)]) + QLatin1Char('_');
    Name += QString::number(Pick(1000)) + QLatin1String(Ext[Pick(6)]);
    const qint64 Created = 1262304000 + Pick(200000000);
    const QString Time = QStringLiteral("20%1-%2-%3 %4:%5:%6")
                             .arg(10 + Pick(6))
                             .arg(1 + Pick(12), 2, 10, QLatin1Char('0'))
                             .arg(1 + Pick(28), 2, 10, QLatin1Char('0'))
                             .arg(Pick(24), 2, 10, QLatin1Char('0'))
                             .arg(Pick(60), 2, 10, QLatin1Char('0'))
                             .arg(Pick(60), 2, 10, QLatin1Char('0'));
    return {QVariant(QStringLiteral("学习交流群%1(%2)").arg(Group % 97).arg(Group)),
            QVariant(Name),
            QVariant(static_cast<qint64>(Rng() % 2147483647u)),
            QVariant(QStringLiteral("用户昵称%1(%2)").arg(Pick(5000)).arg(10000 + Created % 900000000)),
            QVariant(Time),
            QVariant(static_cast<qint64>(Pick(3000))),
            QVariant(Pick(4) == 0 ? QStringLiteral("永不过期") : Time),
            QVariant(QStringLiteral("/102/%1-%2-%3").arg(Created, 0, 16).arg(Pick(65536), 4, 16, QLatin1Char('0')).arg(Rng(), 8, 16, QLatin1Char('0')))};
}

void AddFileFields(TMemTable &T)
{
    T.AddField(QStringLiteral("Qun"), TFieldType::ftString, 128);
    T.AddField(QStringLiteral("FileName"), TFieldType::ftString, 512);
    T.AddField(QStringLiteral("FileSize"), TFieldType::ftLargeint);
    T.AddField(QStringLiteral("Uploador"), TFieldType::ftString, 255);
    T.AddField(QStringLiteral("CreateTime"), TFieldType::ftString, 20);
    T.AddField(QStringLiteral("DownTimes"), TFieldType::ftLargeint);
    T.AddField(QStringLiteral("ExpireTime"), TFieldType::ftString, 20);
    T.AddField(QStringLiteral("URL"), TFieldType::ftString, 255);
}

QVariantList ToList(const TRow &Row)
{
    return QVariantList(Row.begin(), Row.end());
}

// Best of several runs, in milliseconds; Setup runs untimed before each.
double Time(const std::function<void()> &Setup, const std::function<void()> &Work)
{
    double Best = 1e300;
    for (int R = 0; R < Repeats; ++R) {
        Setup();
        const auto Start = std::chrono::steady_clock::now();
        Work();
        const auto End = std::chrono::steady_clock::now();
        Best = std::min(Best, std::chrono::duration<double, std::milli>(End - Start).count());
    }
    return Best;
}

void Report(const char *What, double Ms, double BaseMs, const char *Target)
{
    std::printf("%-44s %9.2f ms   baseline %8.2f ms   ratio %5.2fx   %s\n", What, Ms, BaseMs,
                Ms / BaseMs, Target);
}

size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 M = mallinfo2();
    return M.uordblks + M.hblkhd;
}

// The search filter's kind of test: a keyword inside a column's text, ignoring case.
bool Matches(const QString &Text, const QString &Key)
{
    return Text.contains(Key, Qt::CaseInsensitive);
}

} // namespace

int main()
{
    std::mt19937 Rng(2015);
    std::vector<QVariantList> Input;
    std::vector<TRow> InputRows;
    Input.reserve(Rows);
    InputRows.reserve(Rows);
    for (int I = 0; I < Rows; ++I) {
        InputRows.push_back(MakeRow(Rng));
        Input.push_back(ToList(InputRows.back()));
    }
    std::printf("%d file rows, 8 fields; best of %d runs each\n\n", Rows, Repeats);

    TMemTable T;
    AddFileFields(T);
    T.Open();
    auto FillTable = [&T, &Input](int N) {
        T.DisableControls();
        T.First();
        for (int I = 0; I < N; ++I)
            T.InsertRecord(Input[static_cast<size_t>(I)]);
        T.EnableControls();
    };

    // ---- Insert at the first row: linear in the number of rows
    std::vector<TRow> Base;
    for (const int N : {Rows / 4, Rows / 2, Rows}) {
        const double Ms = Time([&T] { T.EmptyTable(); }, [&] { FillTable(N); });
        const double BaseMs = Time([&Base] { Base = {}; }, [&] {
            for (int I = 0; I < N; ++I)
                Base.push_back(InputRows[static_cast<size_t>(I)]);
        });
        char What[80];
        std::snprintf(What, sizeof What, "insert %6d at the first row (%.2f us/row)", N, Ms * 1000 / N);
        Report(What, Ms, BaseMs, N == Rows ? "target: linear (us/row flat)" : "");
    }
    FillTable(0);
    T.EmptyTable();
    FillTable(Rows);

    // ---- One full re-evaluation of an extra filter item
    QString Key = QStringLiteral("会议");
    TFilterRecordEvent Handler{[&Key](TDataSet &DS, bool &Accept) { Accept = Matches(DS.Fields(1)->AsString(), Key); },
                               nullptr, nullptr};
    TMemTableFilterItem *Item = T.AddExtraFilter(QString(), Handler, true);
    const char *const Keys[] = {"report", "照片", "FINAL", "setup_"};
    int K = 0;
    const double FilterMs = Time([&] { Key = QString::fromUtf8(Keys[K++ % 4]); },
                                 [&] { T.RefreshExtraFilter(Item, QString(), Handler); });
    const int Kept = T.RecordCount();
    std::vector<const TRow *> BaseView;
    K = 0;
    const double FilterBaseMs = Time([&] { Key = QString::fromUtf8(Keys[K++ % 4]); BaseView.clear(); }, [&] {
        for (const TRow &Row : Base) {
            if (Matches(Row[1].toString(), Key))
                BaseView.push_back(&Row);
        }
    });
    Report("re-evaluate one extra filter item", FilterMs, FilterBaseMs, "target: within 3x");
    std::printf("  (the last keyword kept %d of %d rows)\n", Kept, Rows);
    T.RemoveExtraFilter(Item);

    // ---- Local sort
    struct TSortCase
    {
        const char *What;
        const char *Order;
        int Field;
        TFieldType Type;
        bool Descending;
    };
    const TSortCase Sorts[] = {
        {"sort by FileName", "FileName", 1, TFieldType::ftString, false},
        {"sort by FileSize DESC", "FileSize DESC", 2, TFieldType::ftLargeint, true},
    };
    for (const TSortCase &S : Sorts) {
        // Each run starts from the insert order, so every run sorts the same work.
        const double Ms = Time([&] { T.EmptyTable(); FillTable(Rows); }, [&] { T.SortByFields(QString::fromLatin1(S.Order)); });
        std::vector<const TRow *> Order;
        const double BaseMs = Time([&] {
            Order.clear();
            for (const TRow &Row : Base)
                Order.push_back(&Row);
        }, [&] {
            std::stable_sort(Order.begin(), Order.end(), [&S](const TRow *A, const TRow *B) {
                const int C = TMemTable::CompareValues(S.Type, (*A)[static_cast<size_t>(S.Field)], (*B)[static_cast<size_t>(S.Field)]);
                return S.Descending ? C > 0 : C < 0;
            });
        });
        Report(S.What, Ms, BaseMs, "target: within 3x");
    }

    // ---- Removing one group's rows from the middle. A group's files arrive together, so its
    // rows stand together: rows 45,000 to 54,999 here.
    const QVariant Doomed(QStringLiteral("学习交流群(removed)"));
    const auto InDoomedGroup = [](int I) { return I >= 45000 && I < 55000; };
    const auto FillWithGroup = [&] {
        T.EmptyTable();
        T.DisableControls();
        for (int I = 0; I < Rows; ++I) {
            QVariantList Row = Input[static_cast<size_t>(I)];
            if (InDoomedGroup(I))
                Row[0] = Doomed;
            T.AppendRecord(Row);
        }
        T.EnableControls();
    };
    const auto Match = [&Doomed](const TMemRecord &R) { return R.Value(0) == Doomed; };
    qsizetype Removed = 0;
    const double RemoveMs = Time(FillWithGroup, [&] { Removed = T.DeleteRecords(Match); });
    std::vector<TRow> Grouped;
    const double RemoveBaseMs = Time([&] {
        Grouped = InputRows;
        for (int I = 0; I < Rows; ++I) {
            if (InDoomedGroup(I))
                Grouped[static_cast<size_t>(I)][0] = Doomed;
        }
    }, [&] { std::erase_if(Grouped, [&Doomed](const TRow &R) { return R[0] == Doomed; }); });
    Report("DeleteRecords: 10,000 rows of the middle", RemoveMs, RemoveBaseMs, "target: within 3x");
    if (Removed != 10000 || T.RecordCount() != Rows - 10000 || Grouped.size() != size_t(Rows - 10000))
        std::printf("  WRONG: removed %lld, %d rows left\n", static_cast<long long>(Removed), T.RecordCount());
    const double WalkMs = Time(FillWithGroup, [&] {
        for (T.First(); !T.Eof();) {
            if (Match(*T.CurrentRecord()))
                T.Delete();
            else
                T.Next();
        }
    });
    Report("  the same as a walk deleting row by row", WalkMs, RemoveBaseMs, "(for comparison)");

    // ---- From a record to its row after deletes before it
    T.EmptyTable();
    FillTable(Rows);
    std::vector<const TMemRecord *> Recs;
    std::unordered_map<const TMemRecord *, int> Places;
    const auto DeleteAndList = [&] {
        // A delete near the top moves every record below it away from where it was last seen.
        T.SetCurrentIndex(1);
        T.Delete();
        Recs.clear();
        Places.clear();
        for (int I = 0; I < T.RecordCount(); ++I) {
            Recs.push_back(T.RecordAt(I));
            Places.emplace(Recs.back(), I);
        }
        std::shuffle(Recs.begin(), Recs.end(), std::mt19937(7));
    };
    long long Sum = 0;
    const auto LookUpAll = [&] {
        for (const TMemRecord *R : Recs)
            Sum += T.IndexOfRecord(R);
    };
    const double FirstMs = Time(DeleteAndList, LookUpAll);
    const double AgainMs = Time([] {}, LookUpAll);
    const double HashMs = Time([] {}, [&] {
        for (const TMemRecord *R : Recs)
            Sum += Places.find(R)->second;
    });
    const double N = static_cast<double>(Recs.size());
    char What[96];
    std::snprintf(What, sizeof What, "row of a record, first look (%.0f ns each)", FirstMs * 1e6 / N);
    Report(What, FirstMs, HashMs, "target: O(log n)");
    std::snprintf(What, sizeof What, "row of a record, looked up again (%.0f ns each)", AgainMs * 1e6 / N);
    Report(What, AgainMs, HashMs, "target: O(1)");
    if (Sum < 0)
        std::printf("  WRONG: a record was not found\n");

    // ---- Emptying
    const double EmptyMs = Time([&] { FillTable(Rows); }, [&] { T.EmptyTable(); });
    std::vector<TRow> Copy;
    const double EmptyBaseMs = Time([&] { Copy = Base; }, [&] { Copy.clear(); Copy.shrink_to_fit(); });
    Report("empty the table", EmptyMs, EmptyBaseMs, "");

    // ---- Memory: rows made on the fly (as the file list does), so the table owns every string.
    Input.clear();
    Input.shrink_to_fit();
    InputRows.clear();
    InputRows.shrink_to_fit();
    Base.clear();
    Base.shrink_to_fit();
    Copy.clear();
    Copy.shrink_to_fit();
    const size_t Before = HeapInUse();
    T.DisableControls();
    T.First();
    for (int I = 0; I < Rows; ++I)
        T.InsertRecord(ToList(MakeRow(Rng)));
    T.EnableControls();
    const size_t After = HeapInUse();
    std::vector<TRow> Plain;
    for (int I = 0; I < Rows; ++I)
        Plain.push_back(MakeRow(Rng));
    const size_t AfterPlain = HeapInUse();
    std::printf("\nmemory per %d rows: table %.1f MiB (%.0f bytes/row), plain vector of rows %.1f MiB; "
                "target: under 128 MiB\n",
                Rows, (After - Before) / 1048576.0, double(After - Before) / Rows,
                (AfterPlain - After) / 1048576.0);
    return 0;
}
