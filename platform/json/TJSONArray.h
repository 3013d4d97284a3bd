#pragma once

#include "platform/json/TJSONValue.h"

// A JSON array: its items in document order.
class TJSONArray : public TJSONValue
{
public:
    TJSONArray();
    ~TJSONArray() override;

    int Count() const { return static_cast<int>(FItems.size()); }

    // The item at Index (0-based); raises EJSONError when there is none.
    const TJSONValue &Item(int Index) const;

    void Add(std::unique_ptr<TJSONValue> Item);

protected:
    void TakeChildren(TChildren &Into) override;

private:
    TChildren FItems;
};
