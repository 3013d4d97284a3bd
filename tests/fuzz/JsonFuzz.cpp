// The JSON object cut out of an answer page, and the JSON reader. Input: the page text.
// Invariants: ParseJSONObject never raises, and it gives an object exactly when a plain parse of the
// text from the first "{" to the last "}" gives one, with the same tree; the reader on the raw
// bytes agrees with a plain parse in the same way.
#include "tests/fuzz/FuzzCheck.h"

#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"
#include "platform/json/TJSONReader.h"
#include "web/uFunction.h"

#include <nlohmann/json.hpp>

#include <set>

namespace {

using nlohmann::json;

// The plain parse: one JSON value with only white space around it. A NUL byte is never valid JSON
// text, but the parser stops reading at it.
json PlainParse(const QByteArray &Utf8)
{
    if (Utf8.contains('\0'))
        return json(json::value_t::discarded);
    return json::parse(Utf8.constData(), Utf8.constData() + Utf8.size(), nullptr, false);
}


// Whether our tree and the plain parse's are the same document. The plain parse keeps one member of
// a repeated name, so only names that occur once are followed into.
bool SameTree(const TJSONValue &Ours, const json &Plain)
{
    switch (Ours.Kind()) {
    case TJSONKind::Null: return Plain.is_null();
    case TJSONKind::True: return Plain.is_boolean() && Plain.get<bool>();
    case TJSONKind::False: return Plain.is_boolean() && !Plain.get<bool>();
    case TJSONKind::Number: return Plain.is_number();
    // Compared as UTF-8: converting the plain parse's text to a QString would drop a U+FEFF that
    // opens it.
    case TJSONKind::String: return Plain.is_string() && Ours.Value().toStdString() == Plain.get<std::string>();
    case TJSONKind::Array: {
        const TJSONArray &array = Ours.AsArray();
        if (!Plain.is_array() || std::size_t(array.Count()) != Plain.size())
            return false;
        for (int i = 0; i < array.Count(); ++i)
            if (!SameTree(array.Item(i), Plain[std::size_t(i)]))
                return false;
        return true;
    }
    case TJSONKind::Object: {
        const TJSONObject &object = Ours.AsObject();
        if (!Plain.is_object())
            return false;
        std::multiset<QString> names;
        for (int i = 0; i < object.Count(); ++i)
            names.insert(object.Name(i));
        if (std::set<QString>(names.begin(), names.end()).size() != Plain.size())
            return false;
        for (int i = 0; i < object.Count(); ++i) {
            const std::string key = object.Name(i).toStdString();
            if (!Plain.contains(key))
                return false;
            if (names.count(object.Name(i)) == 1 && !SameTree(object.Member(i), Plain.at(key)))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));

    // The reader on the bytes as they came.
    const std::unique_ptr<TJSONValue> value = TJSONReader::Parse(bytes);
    const json plainValue = PlainParse(bytes);
    FUZZ_CHECK(bool(value) == !plainValue.is_discarded(), std::string("reader ") + (value ? "took" : "refused") + " it");
    if (value)
        FUZZ_CHECK(SameTree(*value, plainValue), "the reader's tree differs from the plain parse's");

    // The object of a page.
    const QString page = QString::fromUtf8(bytes);
    const std::unique_ptr<TJSONObject> object = ParseJSONObject(page);
    const qsizetype first = page.indexOf(u'{');
    const qsizetype last = page.lastIndexOf(u'}');
    const json plainObject = first >= 0 && last > first ? PlainParse(page.mid(first, last - first + 1).toUtf8())
                                                        : json(json::value_t::discarded);
    FUZZ_CHECK(bool(object) == plainObject.is_object(), std::string("ParseJSONObject ") + (object ? "took" : "refused") + " it");
    if (object)
        FUZZ_CHECK(SameTree(*object, plainObject), "ParseJSONObject's tree differs from the plain parse's");
    return 0;
}
