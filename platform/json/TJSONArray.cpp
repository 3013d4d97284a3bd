/*
 * Stores an array's items as owned pointers in document order; on release they go through
 * ReleaseChildren, which drains them via TakeChildren instead of nested destructors.
 */
#include "platform/json/TJSONArray.h"

#include "platform/json/EJSONError.h"

#include <utility>

TJSONArray::TJSONArray()
    : TJSONValue(TJSONKind::Array)
{
}

TJSONArray::~TJSONArray()
{
    ReleaseChildren(std::move(FItems));
}

const TJSONValue &TJSONArray::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EJSONError(QStringLiteral("JSON array index %1 out of range (count %2)").arg(Index).arg(Count()));
    return *FItems[static_cast<std::size_t>(Index)];
}

void TJSONArray::Add(std::unique_ptr<TJSONValue> Item)
{
    FItems.push_back(std::move(Item));
}

void TJSONArray::TakeChildren(TChildren &Into)
{
    // The items are moved out in order, leaving null pointers behind that the clear below drops,
    // so the destructor later finds nothing to free.
    for (auto &Item : FItems)
        Into.push_back(std::move(Item));
    FItems.clear();
}
