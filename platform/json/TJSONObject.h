#pragma once

#include "platform/json/TJSONValue.h"

#include <utility>

// A JSON object: its members (name and value) in document order. Names are compared
// exactly; when a name repeats, lookups find its first occurrence.
class TJSONObject : public TJSONValue
{
public:
    TJSONObject();
    ~TJSONObject() override;

    int Count() const { return static_cast<int>(FMembers.size()); }
    const QString &Name(int Index) const;
    const TJSONValue &Member(int Index) const;

    // The member called Name, or nullptr when the object has none.
    const TJSONValue *Get(const QString &Name) const;

    // The member called Name; raises EJSONError when the object has none.
    const TJSONValue &Required(const QString &Name) const;

    void AddPair(QString Name, std::unique_ptr<TJSONValue> Value);

protected:
    void TakeChildren(TChildren &Into) override;

private:
    void CheckIndex(int Index) const;

    std::vector<QString> FNames;
    TChildren FMembers; // parallel to FNames
};
