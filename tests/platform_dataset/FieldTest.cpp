/*
 * Tests field values with GoogleTest. Covered are how text is cut to the declared size in
 * characters, conversions between text, 64-bit numbers and Booleans on read and write, reading and
 * writing several fields by a semicolon-separated name list, and Lookup, which searches by key
 * values without moving the cursor. Most tests use the three-field test table (Name, Num, Flag)
 * filled by name, whose Num is the row's 1-based position. The text test builds its own table with
 * one string field of each size.
 */
#include "platform/data/EDatabaseError.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

namespace {

using TTable = TTestTable<>;

// Text keeps every Unicode character (no code page in between) and is cut to the declared size
// counted in characters, never in the middle of a surrogate pair.
TEST(Field, TextIsCutToItsSizeInCharacters)
{
    struct TCase
    {
        int Size;
        QString Input;
        QString Expected;
    };
    const QString Emoji = QStringLiteral("\U0001F600"); // two UTF-16 code units
    // Size counts characters: an emoji is one even though it takes two UTF-16 units, so it is kept
    // whole or dropped whole. For example, size 2 keeps "a" plus the emoji and drops "b". A lone
    // high surrogate (0xD800) counts as one character.
    const TCase Cases[] = {
        {512, QString(600, QLatin1Char('a')), QString(512, QLatin1Char('a'))},
        {512, QString(512, QLatin1Char('a')), QString(512, QLatin1Char('a'))},
        {4, QStringLiteral("群文件共享"), QStringLiteral("群文件共")},
        {3, Emoji + Emoji + Emoji + Emoji, Emoji + Emoji + Emoji},
        {2, QStringLiteral("a") + Emoji + QStringLiteral("b"), QStringLiteral("a") + Emoji},
        {1, Emoji + QStringLiteral("x"), Emoji},
        {3, QStringLiteral("文") + Emoji + QStringLiteral("件.txt"), QStringLiteral("文") + Emoji + QStringLiteral("件")},
        {5, QStringLiteral("ab"), QStringLiteral("ab")},
        {2, QString(QChar(0xD800)) + QStringLiteral("xy"), QString(QChar(0xD800)) + QStringLiteral("x")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Input.toStdString());
        TMemTable T;
        TField *F = T.AddField(QStringLiteral("FileName"), TFieldType::ftString, C.Size);
        T.Open();
        // The same cut must happen whether the value arrives through InsertRecord or through a
        // field write followed by Post.
        T.InsertRecord({C.Input});
        EXPECT_EQ(F->AsString(), C.Expected);
        T.Edit();
        F->SetAsString(C.Input);
        T.Post();
        EXPECT_EQ(F->AsString(), C.Expected);
    }
}

TEST(Field, ValuesConvertBetweenTextNumberAndBoolean)
{
    TTable T;
    TField *Name = T.Fields(0);
    TField *Num = T.Fields(1);
    TField *Flag = T.Fields(2);
    // The text is trimmed and parsed into the 64-bit Num field.
    T.InsertRecord({QStringLiteral("42"), QStringLiteral(" 2147483648 "), true});
    EXPECT_EQ(Num->AsLargeInt(), 2147483648LL) << "64-bit field, blanks around digits allowed";
    // 2147483648 is one more than the largest 32-bit int, so the 32-bit read raises instead of
    // wrapping.
    EXPECT_THROW(Num->AsInteger(), EConvertError);
    EXPECT_EQ(Num->AsString(), QStringLiteral("2147483648"));
    // A string field holding digits reads as a number.
    EXPECT_EQ(Name->AsLargeInt(), 42);
    EXPECT_EQ(Flag->DisplayText(), QStringLiteral("True"));
    EXPECT_EQ(Flag->AsString(), QStringLiteral("True"));
    EXPECT_EQ(Flag->AsLargeInt(), 1);
    EXPECT_EQ(Num->Value().typeId(), QMetaType::LongLong);

    T.Edit();
    // "false" in lower case is accepted, and display text is capitalised.
    Flag->SetAsString(QStringLiteral("false"));
    Name->SetAsBoolean(true);
    Num->SetAsString(QString());
    T.Post();
    EXPECT_EQ(Flag->DisplayText(), QStringLiteral("False"));
    EXPECT_FALSE(Flag->AsBoolean());
    EXPECT_EQ(Name->AsString(), QStringLiteral("True"));
    EXPECT_TRUE(Num->IsNull()) << "empty text clears a number";
    EXPECT_EQ(Num->AsString(), QString());
    EXPECT_EQ(Num->DisplayText(), QString());

    T.Edit();
    Name->Clear();
    // 3.0 is a whole number and is stored as 3; 3.5 has a fraction and raises.
    Num->SetValue(QVariant(3.0));
    T.Post();
    EXPECT_TRUE(Name->IsNull());
    EXPECT_EQ(Num->AsLargeInt(), 3);
    T.Edit();
    EXPECT_THROW(Num->SetValue(QVariant(3.5)), EConvertError);
    T.Cancel();
}

TEST(Field, FieldValuesReadsOneOrSeveralFields)
{
    TTable T;
    T.Fill({"A", "B"});
    T.Last();
    EXPECT_EQ(T.FieldValues(QStringLiteral("Name")), QVariant(QStringLiteral("B")));
    // Names are matched without regard to case and may have blanks after the semicolon; several
    // names give a list of values. B's Num is 2, its position.
    EXPECT_EQ(T.FieldValues(QStringLiteral("name; Num")),
              QVariant(QVariantList{QStringLiteral("B"), qint64(2)}));
    T.Edit();
    T.SetFieldValues(QStringLiteral("Name;Num"), QVariantList{QStringLiteral("C"), 9});
    T.Post();
    EXPECT_EQ(T.FieldValues(QStringLiteral("Name;Num")),
              QVariant(QVariantList{QStringLiteral("C"), qint64(9)}));
    EXPECT_EQ(T.FindField(QStringLiteral("nope")), nullptr);
    // FieldByName ignores case and returns the same field object as Fields.
    EXPECT_EQ(T.FieldByName(QStringLiteral("NUM")), T.Fields(1));
}

TEST(Field, LookupFindsWithoutMovingTheCursor)
{
    TTable T;
    T.Fill({"A", "B", "C", "B"});
    // Cursor on A; each lookup must leave it there.
    T.SetRecNo(1);
    struct TCase
    {
        QString Keys;
        QVariant Values;
        QString Results;
        QVariant Expected;
    };
    // The first B has Num 2. Name;Num with B,4 finds the second B. Num 3 is C, whose Flag is
    // false. "b" finds nothing because the comparison is case-sensitive. A key that is not a
    // number gives a null result instead of an error.
    const TCase Cases[] = {
        {QStringLiteral("Name"), QStringLiteral("B"), QStringLiteral("Num"), qint64(2)},
        {QStringLiteral("Name;Num"), QVariantList{QStringLiteral("B"), 4}, QStringLiteral("Num"), qint64(4)},
        {QStringLiteral("Num"), QStringLiteral("3"), QStringLiteral("Name;Flag"),
         QVariantList{QStringLiteral("C"), false}},
        {QStringLiteral("Name"), QStringLiteral("b"), QStringLiteral("Num"), QVariant()},
        {QStringLiteral("Name"), QStringLiteral("Z"), QStringLiteral("Num"), QVariant()},
        {QStringLiteral("Num"), QStringLiteral("not a number"), QStringLiteral("Name"), QVariant()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Keys.toStdString());
        EXPECT_EQ(T.Lookup(C.Keys, C.Values, C.Results), C.Expected);
        EXPECT_EQ(T.RecNo(), 1);
    }
    // An unknown key field raises rather than returning null.
    EXPECT_THROW(T.Lookup(QStringLiteral("Nope"), 1, QStringLiteral("Name")), EDatabaseError);
}

} // namespace
