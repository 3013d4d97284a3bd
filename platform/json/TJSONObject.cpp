/*
 * Keeps an object's member names and values in two parallel vectors that AddPair grows together
 * and TakeChildren clears together. Indexed access checks bounds first, and lookup by name scans
 * from the start, so the first of repeated names wins.
 */
#include "platform/json/TJSONObject.h"

#include "platform/json/EJSONError.h"

TJSONObject::TJSONObject()
    : TJSONValue(TJSONKind::Object)
{
}

TJSONObject::~TJSONObject()
{
    ReleaseChildren(std::move(FMembers));
}

void TJSONObject::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EJSONError(QStringLiteral("JSON object member index %1 out of range (count %2)").arg(Index).arg(Count()));
}

const QString &TJSONObject::Name(int Index) const
{
    CheckIndex(Index);
    return FNames[static_cast<std::size_t>(Index)];
}

const TJSONValue &TJSONObject::Member(int Index) const
{
    CheckIndex(Index);
    return *FMembers[static_cast<std::size_t>(Index)];
}

const TJSONValue *TJSONObject::Get(const QString &Name) const
{
    // A linear scan: with names "a", "b", "a", Get("a") returns the value at index 0.
    for (std::size_t I = 0; I < FNames.size(); ++I) {
        if (FNames[I] == Name)
            return FMembers[I].get();
    }
    return nullptr;
}

const TJSONValue &TJSONObject::Required(const QString &Name) const
{
    const TJSONValue *Value = Get(Name);
    if (!Value)
        throw EJSONError(QStringLiteral("JSON object has no member \"%1\"").arg(Name));
    return *Value;
}

void TJSONObject::AddPair(QString Name, std::unique_ptr<TJSONValue> Value)
{
    FNames.push_back(std::move(Name));
    FMembers.push_back(std::move(Value));
}

void TJSONObject::TakeChildren(TChildren &Into)
{
    for (auto &Member : FMembers)
        Into.push_back(std::move(Member));
    FMembers.clear();
    // The names are cleared as well, so both vectors keep the same length.
    FNames.clear();
}
