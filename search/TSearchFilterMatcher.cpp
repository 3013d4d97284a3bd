#include "search/TSearchFilterMatcher.h"

#include "platform/data/TMemRecord.h"

#include <QHash>

#include <cstring>
#include <emmintrin.h>
#include <new>

namespace {

// What Accept keeps per record: the upper-cased texts of the cacheable columns joined by the
// separator, stored right behind the header in one allocation, so that reading a record's texts
// costs one step from the record instead of three.
class TSearchTextCache final : public TRecordCache
{
public:
    static std::unique_ptr<TSearchTextCache> Make(quint64 SignatureId, quint32 Version, bool HasEmptyText,
                                                  QStringView Joined)
    {
        void *Memory = ::operator new(sizeof(TSearchTextCache) + size_t(Joined.size()) * sizeof(char16_t));
        auto *Cache = new (Memory) TSearchTextCache;
        Cache->SignatureId = SignatureId;
        Cache->Version = Version;
        Cache->HasEmptyText = HasEmptyText;
        Cache->Length = Joined.size();
        std::memcpy(static_cast<void *>(Cache + 1), Joined.utf16(), size_t(Joined.size()) * sizeof(char16_t));
        return std::unique_ptr<TSearchTextCache>(Cache);
    }
    static void operator delete(void *Memory) { ::operator delete(Memory); }

    const char16_t *Text() const { return reinterpret_cast<const char16_t *>(this + 1); }

    quint64 SignatureId = 0;
    qsizetype Length = 0;
    quint32 Version = 0;
    bool HasEmptyText = false;

private:
    TSearchTextCache() = default;
};
static_assert(sizeof(TSearchTextCache) % alignof(char16_t) == 0);

// Ordinal substring search: eight code units at a time for the key's first unit, then a compare.
bool ContainsUnits(const char16_t *Text, qsizetype N, const char16_t *Key, qsizetype M)
{
    if (M > N)
        return false;
    const char16_t First = Key[0];
    const size_t RestBytes = size_t(M - 1) * sizeof(char16_t);
    const qsizetype Last = N - M; // the last position a match can start at
    qsizetype I = 0;
    const __m128i Needle = _mm_set1_epi16(short(First));
    for (; I + 8 <= Last + 1; I += 8) {
        const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Text + I));
        unsigned Mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(Block, Needle)));
        while (Mask) {
            const int Bit = __builtin_ctz(Mask);
            const qsizetype At = I + Bit / 2;
            if (std::memcmp(Text + At + 1, Key + 1, RestBytes) == 0)
                return true;
            Mask &= ~(3u << Bit);
        }
    }
    for (; I <= Last; ++I)
        if (Text[I] == First && std::memcmp(Text + I + 1, Key + 1, RestBytes) == 0)
            return true;
    return false;
}

// One number per distinct signature text, so that a cache built for another column set (of this
// grid or of another grid over the same table) is never taken for this one.
quint64 SignatureIdOf(const QString &Signature)
{
    static QHash<QString, quint64> Ids;
    auto It = Ids.find(Signature);
    if (It == Ids.end())
        It = Ids.insert(Signature, quint64(Ids.size()) + 1);
    return It.value();
}

} // namespace

void TSearchFilterMatcher::Prepare(const QString &Key, std::vector<TColumnSource> Columns,
                                   const QString &Signature)
{
    FUpperKey = Upper(Key);
    FKeyHasSeparator = FUpperKey.contains(Separator);
    FColumns = std::move(Columns);
    FAnyCacheable = false;
    FAnyUncacheable = false;
    for (const TColumnSource &C : FColumns)
        (C.Cacheable ? FAnyCacheable : FAnyUncacheable) = true;
    if (Signature != FSignature || FSignatureId == 0) {
        FSignature = Signature;
        FSignatureId = SignatureIdOf(Signature);
    }
}

bool TSearchFilterMatcher::AcceptColumns(bool Cacheable) const
{
    for (const TColumnSource &C : FColumns)
        if (C.Cacheable == Cacheable && Matches(FUpperKey, Upper(C.Text())))
            return true;
    return false;
}

bool TSearchFilterMatcher::AcceptDirect() const
{
    for (const TColumnSource &C : FColumns)
        if (Matches(FUpperKey, Upper(C.Text())))
            return true;
    return false;
}

void TSearchFilterMatcher::BeginPass(quint64 FreedStamp)
{
    if (FreedStamp != FLastStamp)
        ForgetOrder();
    FLastStamp = FreedStamp;
    FInPass = true;
    FPassPos = 0;
    FOrder.clear();
}

void TSearchFilterMatcher::ForgetOrder()
{
    FLastOrder.clear();
}

void TSearchFilterMatcher::EndPass()
{
    FInPass = false;
    FLastOrder.swap(FOrder);
    FOrder.clear();
}

bool TSearchFilterMatcher::Accept(const TMemRecord *Rec)
{
    if (!Rec || !FAnyCacheable || FKeyHasSeparator)
        return AcceptDirect();

    if (FInPass) {
        // Records far enough ahead that their memory arrives in time: first the record, later
        // (once its line is here) the texts it points to.
        constexpr size_t RecordAhead = 24;
        constexpr size_t TextAhead = 12;
        if (FPassPos < FLastOrder.size() && FLastOrder[FPassPos] == Rec) {
            if (FPassPos + RecordAhead < FLastOrder.size())
                __builtin_prefetch(FLastOrder[FPassPos + RecordAhead]);
            if (FPassPos + TextAhead < FLastOrder.size()) {
                const TRecordCache *Next = FLastOrder[FPassPos + TextAhead]->Cache.get();
                __builtin_prefetch(Next);
                __builtin_prefetch(reinterpret_cast<const char *>(Next) + 64);
                __builtin_prefetch(reinterpret_cast<const char *>(Next) + 128);
            }
        }
        ++FPassPos;
        FOrder.push_back(Rec);
    }

    auto *Cache = dynamic_cast<TSearchTextCache *>(Rec->Cache.get());
    if (!Cache || Cache->SignatureId != FSignatureId || Cache->Version != Rec->Version()) {
        QString Joined;
        bool HasEmptyText = false;
        bool First = true;
        for (const TColumnSource &C : FColumns) {
            if (!C.Cacheable)
                continue;
            const QString Text = C.Text();
            HasEmptyText = HasEmptyText || Text.isEmpty();
            if (!First)
                Joined += Separator;
            First = false;
            Joined += Upper(Text);
        }
        auto Fresh = TSearchTextCache::Make(FSignatureId, Rec->Version(), HasEmptyText, Joined);
        Cache = Fresh.get();
        Rec->Cache = std::move(Fresh);
    }

    const bool Hit = FUpperKey.isEmpty()
            ? Cache->HasEmptyText
            : ContainsUnits(Cache->Text(), Cache->Length, reinterpret_cast<const char16_t *>(FUpperKey.utf16()),
                            FUpperKey.size());
    if (Hit)
        return true;
    return FAnyUncacheable && AcceptColumns(false);
}
