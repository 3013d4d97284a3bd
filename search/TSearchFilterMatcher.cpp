#include "TSearchFilterMatcher.h"

#include "TMemRecord.h"

#include <QHash>

namespace {

// What Accept keeps per record: the upper-cased texts of the cacheable columns joined by the
// separator, and the column set they belong to.
class TSearchTextCache final : public TRecordCache
{
public:
    quint64 SignatureId = 0;
    quint32 Version = 0;
    bool HasEmptyText = false;
    QString Joined;
};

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

QString TSearchFilterMatcher::Upper(QStringView Text)
{
    QString Result(Text.size(), Qt::Uninitialized);
    char16_t *Out = reinterpret_cast<char16_t *>(Result.data());
    const char16_t *In = Text.utf16();
    for (qsizetype I = 0, N = Text.size(); I < N; ++I) {
        const char16_t C = In[I];
        if (C < 0x80) {
            Out[I] = (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C;
        } else {
            const char32_t U = QChar::toUpper(char32_t(C));
            Out[I] = U > 0xFFFF ? C : char16_t(U);
        }
    }
    return Result;
}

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

bool TSearchFilterMatcher::Accept(const TMemRecord *Rec) const
{
    if (!Rec || !FAnyCacheable || FKeyHasSeparator)
        return AcceptDirect();

    auto *Cache = dynamic_cast<TSearchTextCache *>(Rec->Cache.get());
    if (!Cache || Cache->SignatureId != FSignatureId || Cache->Version != Rec->Version()) {
        auto Fresh = std::make_unique<TSearchTextCache>();
        Fresh->SignatureId = FSignatureId;
        Fresh->Version = Rec->Version();
        bool First = true;
        for (const TColumnSource &C : FColumns) {
            if (!C.Cacheable)
                continue;
            const QString Text = C.Text();
            Fresh->HasEmptyText = Fresh->HasEmptyText || Text.isEmpty();
            if (!First)
                Fresh->Joined += Separator;
            First = false;
            Fresh->Joined += Upper(Text);
        }
        Fresh->Joined.squeeze();
        Cache = Fresh.get();
        Rec->Cache = std::move(Fresh);
    }

    const bool Hit = FUpperKey.isEmpty() ? Cache->HasEmptyText : Cache->Joined.contains(FUpperKey);
    if (Hit)
        return true;
    return FAnyUncacheable && AcceptColumns(false);
}
