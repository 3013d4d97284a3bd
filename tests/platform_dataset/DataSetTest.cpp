/*
 * Checks that a table with one string field opens and accepts a row.
 */
#include "TMemTable.h"
#include "TField.h"

#include <gtest/gtest.h>

TEST(DataSet, Builds)
{
    TMemTable T;
    T.AddField(QStringLiteral("A"), TFieldType::ftString, 10);
    T.Open();
    T.InsertRecord({QStringLiteral("x")});
    EXPECT_EQ(T.RecordCount(), 1);
}
