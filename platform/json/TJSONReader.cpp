#include "platform/json/TJSONReader.h"

#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

QString FromUtf8(const std::string &Text)
{
    QString Result = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    // Qt takes one U+FEFF at the very start of the bytes for a byte order mark and drops it; in
    // a name or a string it is a character of the text and stays.
    if (Text.starts_with("\xEF\xBB\xBF"))
        Result.prepend(QChar(0xFEFF));
    return Result;
}

// Builds our tree from the parser's events. The parser hands over integers as values only;
// their digits are written back exactly as they stood, because a JSON integer has a single
// spelling for each value with one exception, -0, which the parser reports as a signed
// zero (it reports every integer written with a minus sign as signed, every other one as
// unsigned). Fractions and exponents come with their own text.
class TTreeBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    std::unique_ptr<TJSONValue> TakeRoot() { return std::move(FRoot); }

    bool null() override { return Add(std::make_unique<TJSONValue>(TJSONKind::Null, QStringLiteral("null"))); }

    bool boolean(bool Value) override
    {
        return Add(Value ? std::make_unique<TJSONValue>(TJSONKind::True, QStringLiteral("true"))
                         : std::make_unique<TJSONValue>(TJSONKind::False, QStringLiteral("false")));
    }

    bool number_integer(number_integer_t Value) override
    {
        return AddNumber(Value == 0 ? QStringLiteral("-0") : QString::number(Value));
    }

    bool number_unsigned(number_unsigned_t Value) override { return AddNumber(QString::number(Value)); }

    bool number_float(number_float_t, const string_t &Text) override
    {
        // The parser writes the C locale's decimal point into the text it converts, which is
        // a comma under some user settings; in the document it was always a full stop.
        string_t Lexeme = Text;
        for (char &C : Lexeme) {
            if (!(C >= '0' && C <= '9') && C != '-' && C != '+' && C != 'e' && C != 'E')
                C = '.';
        }
        return AddNumber(FromUtf8(Lexeme));
    }

    bool string(string_t &Value) override
    {
        return Add(std::make_unique<TJSONValue>(TJSONKind::String, FromUtf8(Value)));
    }

    bool binary(binary_t &) override { return false; } // not produced by the JSON text format

    bool start_object(std::size_t) override { return Open(std::make_unique<TJSONObject>()); }
    bool key(string_t &Name) override
    {
        FKey = FromUtf8(Name);
        return true;
    }
    bool end_object() override { return Close(); }

    bool start_array(std::size_t) override { return Open(std::make_unique<TJSONArray>()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    bool AddNumber(QString Text) { return Add(std::make_unique<TJSONValue>(TJSONKind::Number, std::move(Text))); }

    // Hangs Value into the container being filled (or makes it the root) and returns where
    // it now lives.
    TJSONValue *Place(std::unique_ptr<TJSONValue> Value)
    {
        TJSONValue *Placed = Value.get();
        if (FOpen.empty()) {
            FRoot = std::move(Value);
        } else if (FOpen.back()->IsArray()) {
            static_cast<TJSONArray *>(FOpen.back())->Add(std::move(Value));
        } else {
            static_cast<TJSONObject *>(FOpen.back())->AddPair(std::move(FKey), std::move(Value));
            FKey.clear();
        }
        return Placed;
    }

    bool Add(std::unique_ptr<TJSONValue> Value)
    {
        Place(std::move(Value));
        return true;
    }

    bool Open(std::unique_ptr<TJSONValue> Container)
    {
        FOpen.push_back(Place(std::move(Container)));
        return true;
    }

    bool Close()
    {
        FOpen.pop_back();
        return true;
    }

    std::unique_ptr<TJSONValue> FRoot;
    std::vector<TJSONValue *> FOpen; // containers still being filled, innermost last
    QString FKey;                    // name of the object member whose value comes next
};

} // namespace

std::unique_ptr<TJSONValue> TJSONReader::Parse(const QByteArray &Utf8)
{
    // A raw NUL byte is invalid anywhere in JSON text, but the parser takes it for the end
    // of the input and would accept "123" followed by NUL and anything at all.
    if (Utf8.contains('\0'))
        return nullptr;

    TTreeBuilder Builder;
    const char *Begin = Utf8.constData();
    const bool Ok = nlohmann::json::sax_parse(Begin, Begin + Utf8.size(), &Builder,
                                              nlohmann::json::input_format_t::json,
                                              /*strict: nothing may follow the value*/ true,
                                              /*ignore_comments*/ false);
    if (!Ok)
        return nullptr;
    return Builder.TakeRoot();
}
