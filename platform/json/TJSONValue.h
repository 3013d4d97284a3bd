#pragma once

#include <QString>

#include <memory>
#include <vector>

class TJSONArray;
class TJSONObject;

enum class TJSONKind { Null, False, True, Number, String, Array, Object };

// One value of a parsed JSON document. Scalars keep their text: a string its characters,
// a number its digits exactly as the answer wrote them (so "0012" stays distinguishable
// from 12 and a 20-digit account number is not squeezed through a double), true, false
// and null their literal. Objects and arrays are TJSONObject and TJSONArray.
class TJSONValue
{
public:
    TJSONValue(TJSONKind Kind, QString Text = {});
    virtual ~TJSONValue();

    TJSONValue(const TJSONValue &) = delete;
    TJSONValue &operator=(const TJSONValue &) = delete;

    TJSONKind Kind() const { return FKind; }
    bool IsObject() const { return FKind == TJSONKind::Object; }
    bool IsArray() const { return FKind == TJSONKind::Array; }

    // The value as text; empty for an object or an array.
    const QString &Value() const { return FText; }

    // The value as an object or an array; raise EJSONTypeError for any other kind.
    const TJSONObject &AsObject() const;
    const TJSONArray &AsArray() const;

    static QString KindName(TJSONKind Kind);

protected:
    using TChildren = std::vector<std::unique_ptr<TJSONValue>>;

    // Moves the values this one owns into Into (containers only).
    virtual void TakeChildren(TChildren &Into);

    // Frees a container's children one at a time instead of by nested destructors, so a
    // deeply nested document cannot exhaust the stack when it is released.
    static void ReleaseChildren(TChildren &&Children);

private:
    TJSONKind FKind;
    QString FText;
};
