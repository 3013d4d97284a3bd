/*
 * The base of every parsed JSON value: its kind and text, checked casts to object or array that
 * raise EJSONTypeError on any other kind, and the release loop that the containers' destructors
 * use.
 */
#include "platform/json/TJSONValue.h"

#include "platform/json/EJSONError.h"
#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"

#include <utility>

TJSONValue::TJSONValue(TJSONKind Kind, QString Text)
    : FKind(Kind), FText(std::move(Text))
{
}

TJSONValue::~TJSONValue() = default;

const TJSONObject &TJSONValue::AsObject() const
{
    if (!IsObject())
        throw EJSONTypeError(QStringLiteral("JSON value is %1, not an object").arg(KindName(FKind)));
    return static_cast<const TJSONObject &>(*this);
}

const TJSONArray &TJSONValue::AsArray() const
{
    if (!IsArray())
        throw EJSONTypeError(QStringLiteral("JSON value is %1, not an array").arg(KindName(FKind)));
    return static_cast<const TJSONArray &>(*this);
}

QString TJSONValue::KindName(TJSONKind Kind)
{
    switch (Kind) {
    case TJSONKind::Null: return QStringLiteral("null");
    case TJSONKind::False:
    case TJSONKind::True: return QStringLiteral("a boolean");
    case TJSONKind::Number: return QStringLiteral("a number");
    case TJSONKind::String: return QStringLiteral("a string");
    case TJSONKind::Array: return QStringLiteral("an array");
    case TJSONKind::Object: return QStringLiteral("an object");
    }
    // Reached only for a value outside the listed kinds; it gives an empty name.
    return QString();
}

void TJSONValue::TakeChildren(TChildren &)
{
}

void TJSONValue::ReleaseChildren(TChildren &&Children)
{
    TChildren Pending = std::move(Children);
    // Works as a stack: each popped value moves its own children onto Pending before it is freed,
    // so nesting depth never deepens the call stack. For [[1]], the inner array is popped, pushes
    // 1, and then 1 is popped.
    while (!Pending.empty()) {
        std::unique_ptr<TJSONValue> Value = std::move(Pending.back());
        Pending.pop_back();
        Value->TakeChildren(Pending);
        // Value now owns nothing, so freeing it does not recurse.
    }
}
