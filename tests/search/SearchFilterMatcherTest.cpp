#include "search/TSearchFilterMatcher.h"

#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/data/TMemTable.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The rule written out plainly: each column's text upper-cased code unit by code unit, the key
// searched in each on its own.
bool PlainRule(const QString &Key, const QStringList &Texts)
{
    const auto Up = [](const QString &S) {
        QString R = S;
        for (QChar &C : R) {
            const char32_t U = QChar::toUpper(char32_t(C.unicode()));
            if (U <= 0xFFFF)
                C = QChar(char16_t(U));
        }
        return R;
    };
    const QString K = Up(Key);
    for (const QString &T : Texts) {
        const QString UT = Up(T);
        if (K.isEmpty() ? UT.isEmpty() : UT.contains(K))
            return true;
    }
    return false;
}

// Small alphabet so that keys hit often, with case pairs, CJK, the separator, a surrogate pair
// and each of its halves alone.
const QStringList Pieces = {"a", "A", "b", "B", "ß", "é", "É", "文", "件", "\x01", "😀", " ", "1", "",
                            QString(QChar(0xD83D)), QString(QChar(0xDE00))};

QString RandomText(std::mt19937 &Rng, int MaxPieces)
{
    QString S;
    const int N = std::uniform_int_distribution<int>(0, MaxPieces)(Rng);
    for (int I = 0; I < N; ++I)
        S += Pieces[std::uniform_int_distribution<int>(0, int(Pieces.size()) - 1)(Rng)];
    return S;
}

struct Table
{
    TMemTable T;
    std::vector<TField *> Fields;
    explicit Table(int Columns)
    {
        for (int C = 0; C < Columns; ++C)
            Fields.push_back(T.AddField(QString("F%1").arg(C), TFieldType::ftString, 40));
        T.Open();
    }
    std::vector<TSearchFilterMatcher::TColumnSource> Sources(const std::vector<int> &Columns, int Uncached = -1)
    {
        std::vector<TSearchFilterMatcher::TColumnSource> S;
        for (int C : Columns)
            S.push_back({[F = Fields[size_t(C)]] { return F->DisplayText(); }, C != Uncached});
        return S;
    }
    QStringList TextsOf(const std::vector<int> &Columns) const
    {
        QStringList L;
        for (int C : Columns)
            L << Fields[size_t(C)]->DisplayText();
        return L;
    }
};

} // namespace

TEST(SearchFilterMatcher, UpperMapsCodeUnitsOnly)
{
    EXPECT_EQ(TSearchFilterMatcher::Upper(u"abc xyz"), QString("ABC XYZ"));
    EXPECT_EQ(TSearchFilterMatcher::Upper(u"straße"), QString("STRAßE")); // no length change
    EXPECT_EQ(TSearchFilterMatcher::Upper(u"é文"), QString("É文"));
    const QString Emoji = QString::fromUtf8("😀");
    EXPECT_EQ(TSearchFilterMatcher::Upper(Emoji), Emoji);
    EXPECT_EQ(TSearchFilterMatcher::Upper(u" a "), QString(" A ")); // nothing trimmed
}

// The cached path must give exactly what the rule gives, for every record and key, also after
// records change, after the column set changes, and with a column that is never cached.
TEST(SearchFilterMatcher, CachedPathEqualsRuleOnRandomTables)
{
    std::mt19937 Rng(20150301);
    for (int Round = 0; Round < 40; ++Round) {
        const int Columns = 1 + Round % 4;
        Table Tab(Columns);
        for (int R = 0; R < 60; ++R) {
            QVariantList Values;
            for (int C = 0; C < Columns; ++C)
                Values << RandomText(Rng, 4);
            Tab.T.AppendRecord(Values);
        }
        std::vector<int> All;
        for (int C = 0; C < Columns; ++C)
            All.push_back(C);
        std::vector<int> Some(All.begin(), All.begin() + (Columns + 1) / 2);

        for (int Step = 0; Step < 12; ++Step) {
            const bool UseSome = Step % 3 == 2;
            const std::vector<int> &Cols = UseSome ? Some : All;
            const int Uncached = Step % 4 == 3 ? 0 : -1;
            QString Key = RandomText(Rng, 2);
            if (Step % 5 == 0)
                Key = Key.toLower();
            TSearchFilterMatcher M;
            M.Prepare(Key, Tab.Sources(Cols, Uncached),
                      QString("cols:%1:%2").arg(UseSome).arg(Uncached));
            for (Tab.T.First(); !Tab.T.Eof(); Tab.T.Next()) {
                const bool Expected = PlainRule(Key, Tab.TextsOf(Cols));
                ASSERT_EQ(M.Accept(Tab.T.CurrentRecord()), Expected)
                    << "key " << Key.toStdString() << " texts " << Tab.TextsOf(Cols).join('|').toStdString();
                ASSERT_EQ(M.AcceptDirect(), Expected);
            }
            // Change a few records between keystrokes: their caches must not be trusted.
            for (int E = 0; E < 5; ++E) {
                Tab.T.SetRecNo(std::uniform_int_distribution<int>(1, Tab.T.RecordCount())(Rng));
                Tab.T.Edit();
                Tab.Fields[size_t(std::uniform_int_distribution<int>(0, Columns - 1)(Rng))]->SetAsString(RandomText(Rng, 4));
                Tab.T.Post();
            }
        }
    }
}

// Through the memory table's extra filter, as the grid uses it.
TEST(SearchFilterMatcher, AsExtraFilterOfAMemoryTable)
{
    Table Tab(2);
    Tab.T.AppendRecord({"Report.pdf", "alice"});
    Tab.T.AppendRecord({"photo", "Bob"});
    Tab.T.AppendRecord({"", "carol"});
    Tab.T.AppendRecord({"rep", "ORT"});
    TSearchFilterMatcher M;
    TFilterRecordEvent Event;
    Event.Handler = [&](TDataSet &DataSet, bool &Accept) { Accept = M.Accept(DataSet.CurrentRecord()); };
    const auto Count = [&](const QString &Key) {
        M.Prepare(Key, Tab.Sources({0, 1}), "both");
        TMemTableFilterItem *Item = Tab.T.AddExtraFilter(QString(), Event, true);
        const int N = Tab.T.RecordCount();
        Tab.T.RemoveExtraFilter(Item);
        return N;
    };
    EXPECT_EQ(Count("report"), 1);  // letter case ignored
    EXPECT_EQ(Count("report"), 1);  // again from the caches
    EXPECT_EQ(Count("port"), 1);    // "rep" + "ORT" never joins across the two columns
    EXPECT_EQ(Count("o"), 4);
    EXPECT_EQ(Count(""), 1);        // the record with an empty name
    EXPECT_EQ(Count("\x01"), 0);    // the separator itself finds nothing
}
