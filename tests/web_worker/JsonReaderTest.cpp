/*
 * Checks a JSON reader that turns bytes into a tree of values, each keeping its source text. First
 * it runs the reader over a suite of files on disk, grouped by file-name prefix: every "y_" file
 * must parse, every "n_" file must be rejected, and every "i_" file must match a pinned accept or
 * reject. Then it checks inline texts: the shape of a typical group-list answer, the exact text of
 * scalars, duplicate names, the errors raised by misuse, rejection of anything but one value, very
 * deep nesting and the decimal point of the C locale. Parse returns an owning pointer, and a null
 * pointer means the text was rejected.
 */
#include "platform/json/EJSONError.h"
#include "tests/web_worker/QStringPrinter.h"
#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"
#include "platform/json/TJSONReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>

namespace {

QString SuiteDir()
{
    // TOLVANE_TEST_DATA is a string-literal macro given by the build; adjacent literals join into
    // one path.
    return QStringLiteral(TOLVANE_TEST_DATA "/json/test_parsing");
}

QStringList SuiteFiles(const QString &Prefix)
{
    // Only files are listed, sorted by name, so failures are reported in a stable order.
    return QDir(SuiteDir()).entryList({Prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

QByteArray ReadSuiteFile(const QString &Name)
{
    QFile File(SuiteDir() + QLatin1Char('/') + Name);
    // EXPECT, not ASSERT: GoogleTest's ASSERT cannot return from a function that returns a value.
    // A file that fails to open yields empty bytes.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
    return File.readAll();
}

std::unique_ptr<TJSONValue> Parse(const char *Utf8)
{
    // A QByteArray built from a const char* stops at the first NUL. Texts with an embedded NUL
    // therefore call TJSONReader::Parse with an explicit length.
    return TJSONReader::Parse(QByteArray(Utf8));
}

} // namespace

TEST(JsonTestSuite, AcceptsEveryValidDocument)
{
    const QStringList Files = SuiteFiles(QStringLiteral("y_"));
    // An empty list means the data directory was not found. Stopping here keeps the loop from
    // passing with nothing checked.
    ASSERT_FALSE(Files.isEmpty()) << "JSON test suite not found in " << SuiteDir().toStdString();
    for (const QString &Name : Files)
        EXPECT_NE(TJSONReader::Parse(ReadSuiteFile(Name)), nullptr) << Name.toStdString();
}

TEST(JsonTestSuite, RejectsEveryInvalidDocument)
{
    const QStringList Files = SuiteFiles(QStringLiteral("n_"));
    ASSERT_FALSE(Files.isEmpty());
    for (const QString &Name : Files)
        EXPECT_EQ(TJSONReader::Parse(ReadSuiteFile(Name)), nullptr) << Name.toStdString();
}

// The documents whose handling JSON leaves open. Strings must be well-formed Unicode (a lone
// surrogate escape or bytes that are not UTF-8 reject the document); numbers too large for a
// double are rejected, while too small ones and long integers are kept with their text.
TEST(JsonTestSuite, ImplementationDefinedDocumentsArePinned)
{
    // Maps each "i_" file name to whether the reader must accept it.
    const std::map<std::string, bool> Accepted = {
        {"i_number_double_huge_neg_exp.json", true},
        {"i_number_huge_exp.json", false},
        {"i_number_neg_int_huge_exp.json", false},
        {"i_number_pos_double_huge_exp.json", false},
        {"i_number_real_neg_overflow.json", false},
        {"i_number_real_pos_overflow.json", false},
        {"i_number_real_underflow.json", true},
        {"i_number_too_big_neg_int.json", true},
        {"i_number_too_big_pos_int.json", true},
        {"i_number_very_big_negative_int.json", true},
        {"i_object_key_lone_2nd_surrogate.json", false},
        {"i_string_1st_surrogate_but_2nd_missing.json", false},
        {"i_string_1st_valid_surrogate_2nd_invalid.json", false},
        {"i_string_UTF-16LE_with_BOM.json", false},
        {"i_string_UTF-8_invalid_sequence.json", false},
        {"i_string_UTF8_surrogate_U+D800.json", false},
        {"i_string_incomplete_surrogate_and_escape_valid.json", false},
        {"i_string_incomplete_surrogate_pair.json", false},
        {"i_string_incomplete_surrogates_escape_valid.json", false},
        {"i_string_invalid_lonely_surrogate.json", false},
        {"i_string_invalid_surrogate.json", false},
        {"i_string_invalid_utf-8.json", false},
        {"i_string_inverted_surrogates_U+1D11E.json", false},
        {"i_string_iso_latin_1.json", false},
        {"i_string_lone_second_surrogate.json", false},
        {"i_string_lone_utf8_continuation_byte.json", false},
        {"i_string_not_in_unicode_range.json", false},
        {"i_string_overlong_sequence_2_bytes.json", false},
        {"i_string_overlong_sequence_6_bytes.json", false},
        {"i_string_overlong_sequence_6_bytes_null.json", false},
        {"i_string_truncated-utf-8.json", false},
        {"i_string_utf16BE_no_BOM.json", false},
        {"i_string_utf16LE_no_BOM.json", false},
        {"i_structure_500_nested_arrays.json", true},
        {"i_structure_UTF-8_BOM_empty_object.json", true},
    };
    const QStringList Files = SuiteFiles(QStringLiteral("i_"));
    ASSERT_FALSE(Files.isEmpty());
    for (const QString &Name : Files) {
        const auto Expected = Accepted.find(Name.toStdString());
        // A suite file with no entry fails instead of passing unchecked.
        if (Expected == Accepted.end()) {
            ADD_FAILURE() << "no pinned result for " << Name.toStdString();
            continue;
        }
        // Acceptance is a non-null result, compared with the pinned value.
        EXPECT_EQ(TJSONReader::Parse(ReadSuiteFile(Name)) != nullptr, Expected->second) << Name.toStdString();
    }
}

TEST(JsonReader, ReadsAGroupListAnswer)
{
    const auto Root = Parse(R"({"ec":0,"data":{"group":[
        {"groupid":12345678901,"groupname":"\u6d4b\u8bd5\u7fa4"},
        {"groupid":"012","groupname":"同学会"}]},"empty":{}})");
    ASSERT_NE(Root, nullptr);
    ASSERT_TRUE(Root->IsObject());
    const TJSONObject &Object = Root->AsObject();
    EXPECT_EQ(Object.Get(QStringLiteral("missing")), nullptr);
    // Member lookup is case-sensitive.
    EXPECT_EQ(Object.Get(QStringLiteral("Data")), nullptr) << "names compare exactly";

    const TJSONValue *Data = Object.Get(QStringLiteral("data"));
    ASSERT_NE(Data, nullptr);
    // Required raises EJSONError for a missing member, where Get returns nullptr.
    const TJSONArray &Groups = Data->AsObject().Required(QStringLiteral("group")).AsArray();
    ASSERT_EQ(Groups.Count(), 2);

    const TJSONObject &First = Groups.Item(0).AsObject();
    EXPECT_EQ(First.Required(QStringLiteral("groupid")).Kind(), TJSONKind::Number);
    EXPECT_EQ(First.Required(QStringLiteral("groupid")).Value(), QStringLiteral("12345678901"));
    EXPECT_EQ(First.Required(QStringLiteral("groupname")).Value(), QStringLiteral("测试群"));

    const TJSONObject &Second = Groups.Item(1).AsObject();
    // Quoted digits keep the String kind and their leading zero.
    EXPECT_EQ(Second.Required(QStringLiteral("groupid")).Kind(), TJSONKind::String);
    EXPECT_EQ(Second.Required(QStringLiteral("groupid")).Value(), QStringLiteral("012"));
    EXPECT_EQ(Second.Required(QStringLiteral("groupname")).Value(), QStringLiteral("同学会"));

    EXPECT_EQ(Object.Required(QStringLiteral("empty")).AsObject().Count(), 0);
    // An object, even an empty one, has an empty QString as its Value text.
    EXPECT_EQ(Object.Required(QStringLiteral("empty")).Value(), QString());
}

TEST(JsonReader, ScalarsKeepTheirText)
{
    struct Case {
        const char *Json;
        TJSONKind Kind;
        QString Text;
    };
    // Text is kept as written: "1.50" keeps its trailing zero, "-0" its sign and "1E+2" its letter
    // case. 18446744073709551615 is the largest unsigned 64-bit value, the next case is one past
    // it, and -9223372036854775809 is one below the smallest signed 64-bit value. An escaped
    // surrogate pair becomes one code point.
    const Case Cases[] = {
        {"12345678901", TJSONKind::Number, QStringLiteral("12345678901")},
        {"-12", TJSONKind::Number, QStringLiteral("-12")},
        {"0", TJSONKind::Number, QStringLiteral("0")},
        {"-0", TJSONKind::Number, QStringLiteral("-0")},
        {"1.50", TJSONKind::Number, QStringLiteral("1.50")},
        {"1E+2", TJSONKind::Number, QStringLiteral("1E+2")},
        {"-0.000e-7", TJSONKind::Number, QStringLiteral("-0.000e-7")},
        {"18446744073709551615", TJSONKind::Number, QStringLiteral("18446744073709551615")},
        {"18446744073709551616", TJSONKind::Number, QStringLiteral("18446744073709551616")},
        {"-9223372036854775809", TJSONKind::Number, QStringLiteral("-9223372036854775809")},
        {R"("a\"b\\c\/d\n\u00e9\ud834\udd1e")", TJSONKind::String, QString::fromUtf8("a\"b\\c/d\n\u00e9\U0001D11E")},
        {R"("nul\u0000byte")", TJSONKind::String, QString::fromUtf8("nul\0byte", 8)},
        {R"("")", TJSONKind::String, QString()},
        // U+FEFF opening a string is a character of it, not a byte order mark.
        {"\"\xEF\xBB\xBFx\"", TJSONKind::String, QStringLiteral("\uFEFFx")},
        {R"("\ufeffx")", TJSONKind::String, QStringLiteral("\uFEFFx")},
        {"\"\xEF\xBB\xBF\xEF\xBB\xBF\"", TJSONKind::String, QStringLiteral("\uFEFF\uFEFF")},
        {"true", TJSONKind::True, QStringLiteral("true")},
        {"false", TJSONKind::False, QStringLiteral("false")},
        {" null ", TJSONKind::Null, QStringLiteral("null")},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Json);
        const auto Value = Parse(C.Json);
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(Value->Kind(), C.Kind);
        EXPECT_EQ(Value->Value(), C.Text);
    }
}

TEST(JsonReader, DuplicateNamesKeepEveryMemberAndFindTheFirst)
{
    // All three members stay, in order, and lookup by name returns the first "a".
    const auto Root = Parse(R"({"a":"first","b":1,"a":"second"})");
    ASSERT_NE(Root, nullptr);
    const TJSONObject &Object = Root->AsObject();
    ASSERT_EQ(Object.Count(), 3);
    EXPECT_EQ(Object.Get(QStringLiteral("a"))->Value(), QStringLiteral("first"));
    EXPECT_EQ(Object.Name(2), QStringLiteral("a"));
    EXPECT_EQ(Object.Member(2).Value(), QStringLiteral("second"));
}

TEST(JsonReader, ANameOpeningWithFeffKeepsIt)
{
    // The name's first character is U+FEFF and is kept. Lookup without it finds nothing, which
    // shows it is not stripped.
    const auto Root = Parse("{\"\xEF\xBB\xBF{x\":\"4\"}");
    ASSERT_NE(Root, nullptr);
    ASSERT_EQ(Root->AsObject().Count(), 1);
    EXPECT_EQ(Root->AsObject().Name(0), QStringLiteral("\uFEFF{x"));
    EXPECT_EQ(Root->AsObject().Get(QStringLiteral("{x")), nullptr);
}

TEST(JsonReader, MisuseRaisesClearErrors)
{
    const auto Root = Parse(R"({"s":"text","n":null,"a":[1]})");
    ASSERT_NE(Root, nullptr);
    const TJSONObject &Object = Root->AsObject();

    // The error message names both the actual kind and the kind asked for.
    try {
        (void)Object.Required(QStringLiteral("s")).AsObject();
        FAIL() << "a string used as an object";
    } catch (const EJSONTypeError &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("JSON value is a string, not an object"));
    }
    try {
        (void)Object.Required(QStringLiteral("n")).AsArray();
        FAIL() << "null used as an array";
    } catch (const EJSONTypeError &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("JSON value is null, not an array"));
    }
    EXPECT_THROW((void)Object.Required(QStringLiteral("a")).AsObject(), EJSONTypeError);
    EXPECT_THROW((void)Root->AsArray(), EJSONTypeError);

    const TJSONArray &Array = Object.Required(QStringLiteral("a")).AsArray();
    // Index 1 is one past the only item, and -1 is below the first; both raise.
    EXPECT_THROW((void)Array.Item(1), EJSONError);
    EXPECT_THROW((void)Array.Item(-1), EJSONError);
    try {
        (void)Object.Required(QStringLiteral("missing"));
        FAIL() << "a missing member";
    } catch (const EJSONError &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("JSON object has no member \"missing\""));
    }
}

TEST(JsonReader, RejectsWhatIsNotExactlyOneValue)
{
    // Empty text, only whitespace, two values, trailing text, an extra bracket, an unclosed
    // object, a callback wrapper, single quotes and a trailing comma.
    for (const char *Json : {"", "  ", "{} {}", "{}x", "[1]]", "{\"a\":1", "cb({})", "{'a':1}", "[1,]"}) {
        SCOPED_TRACE(Json);
        EXPECT_EQ(Parse(Json), nullptr);
    }
    // A NUL byte does not end the text early.
    EXPECT_EQ(TJSONReader::Parse(QByteArray("{}\0{}", 5)), nullptr);
    EXPECT_EQ(TJSONReader::Parse(QByteArray("\"a\0b\"", 5)), nullptr);
}

// Releasing a parsed document must not recurse once per level of nesting.
TEST(JsonReader, ReleasesVeryDeepDocuments)
{
    // 200000 levels, deep enough that a recursive release would overflow a normal stack.
    constexpr int Depth = 200000;
    const QByteArray Json = QByteArray(Depth, '[') + QByteArray(Depth, ']');
    auto Root = TJSONReader::Parse(Json);
    ASSERT_NE(Root, nullptr);
    // The outermost array holds one item, an array that itself holds one item.
    EXPECT_EQ(Root->AsArray().Item(0).AsArray().Count(), 1);
    // Releasing the tree here is the step under test.
    Root.reset();

    // An unfinished document releases its partial tree the same way.
    EXPECT_EQ(TJSONReader::Parse(QByteArray(Depth, '[')), nullptr);
}

// The C library converts fractions with the decimal point of LC_NUMERIC, which Qt sets from
// the user's environment; the text of a number must still show the document's full stop.
TEST(JsonReader, NumberTextIgnoresTheDecimalCommaOfTheCLocale)
{
    // The name is copied into a std::string because the C standard allows the next setlocale call
    // to overwrite the text it returned.
    const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
    bool Switched = false;
    // Installed locale names vary by system, so several are tried; setlocale returns null for one
    // it cannot set.
    for (const char *Name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, Name)) {
            Switched = true;
            break;
        }
    }
    if (!Switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";

    const auto Value = Parse("[1.25e3]");
    // The locale is restored before any ASSERT, so a failure cannot leave it switched for later
    // tests.
    std::setlocale(LC_NUMERIC, Saved.c_str());
    ASSERT_NE(Value, nullptr);
    // The text stays as written, not reformatted through the C locale's decimal comma.
    EXPECT_EQ(Value->AsArray().Item(0).Value(), QStringLiteral("1.25e3"));
}
