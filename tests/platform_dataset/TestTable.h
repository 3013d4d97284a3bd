#pragma once

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/data/TMemTable.h"

#include <QStringList>

#include <initializer_list>
#include <ostream>

// Readable failures for Qt values.
inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}

inline void PrintTo(const QVariant &V, std::ostream *Os)
{
    *Os << V.typeName() << '(' << V.toString().toStdString() << ')';
}

// A small table shaped like the program's tables: a name, a number, a flag.
template <class TTable = TMemTable>
struct TTestTable : TTable
{
    TTestTable()
    {
        this->SetName(QStringLiteral("T"));
        this->AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
        this->AddField(QStringLiteral("Num"), TFieldType::ftLargeint);
        this->AddField(QStringLiteral("Flag"), TFieldType::ftBoolean);
        this->Open();
    }

    // Appends one row per name; Num counts from 1, Flag alternates starting with false.
    void Fill(std::initializer_list<const char *> Names)
    {
        qint64 N = this->RecordCount();
        for (const char *Name : Names) {
            ++N;
            this->AppendRecord({QString::fromUtf8(Name), N, N % 2 == 0});
        }
    }

    // The names of the view, read without moving the cursor.
    QString View() const
    {
        QStringList Names;
        for (int I = 0; I < this->RecordCount(); ++I)
            Names << this->Fields(0)->DisplayTextOf(this->RecordAt(I));
        return Names.join(QLatin1Char(','));
    }

    QString Current() const { return this->Fields(0)->AsString(); }
};
