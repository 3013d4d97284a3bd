/*
 * Formats a number with a pattern of up to three sections separated by ';', for positive, negative
 * and zero values. A pattern is built from '0' and '#' digit placeholders, one '.', ',' for
 * grouping, and quoted or plain literal text. Sections splits the pattern outside quotes, and
 * Parse reduces the chosen section to a prefix, a suffix and digit counts. Digits renders the
 * absolute value with the locale's separators, and FormatFloat picks the section and adds a minus
 * sign where one is due.
 */
#include "platform/widgets/TFormatFloat.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The format split at the ";" that are not inside quotes.
QStringList Sections(const QString &Format)
{
    // The list starts with one empty section, so even an empty pattern has a section 0 to parse.
    QStringList Result{QString()};
    QChar Quote;
    for (const QChar C : Format) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
        } else if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            Quote = C;
        } else if (C == QLatin1Char(';')) {
            Result.append(QString());
            continue;
        }
        // Quote characters stay in the section text, so Parse still sees which text was quoted.
        Result.last().append(C);
    }
    return Result;
}

struct TPattern
{
    QString Prefix;
    QString Suffix;
    bool HasDigits = false;
    // MinDecimals counts the decimals up to the last '0' after the point, and MaxDecimals counts
    // all of them. For example, "0.0#" gives 1 and 2.
    int IntZeros = 0;  // "0" before the point
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
};

TPattern Parse(const QString &Section)
{
    TPattern P;
    bool InDecimals = false;
    QChar Quote;
    for (const QChar C : Section) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            else
                (P.HasDigits ? P.Suffix : P.Prefix).append(C);
            continue;
        }
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            Quote = C;
        } else if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            // Text met between placeholders is not written: only a prefix and a suffix are kept.
            P.HasDigits = true;
            P.Suffix.clear();
            if (InDecimals) {
                ++P.MaxDecimals;
                if (C == QLatin1Char('0'))
                    P.MinDecimals = P.MaxDecimals;
            } else if (C == QLatin1Char('0')) {
                ++P.IntZeros;
            }
        } else if (C == QLatin1Char('.') && !InDecimals) {
            InDecimals = true;
            P.HasDigits = true;
            P.Suffix.clear();
        } else if (C == QLatin1Char(',') && !InDecimals) {
            P.Grouping = true;
        } else {
            (P.HasDigits ? P.Suffix : P.Prefix).append(C);
        }
    }
    return P;
}

QString Digits(const TPattern &P, double Magnitude)
{
    const QLocale Locale;
    // QString::number rounds to MaxDecimals and always writes '.', which is why the split below
    // looks for '.' rather than the locale's point.
    QString Fixed = QString::number(Magnitude, 'f', P.MaxDecimals);
    QString IntPart = Fixed;
    QString Decimals;
    const qsizetype Point = Fixed.indexOf(QLatin1Char('.'));
    if (Point >= 0) {
        IntPart = Fixed.left(Point);
        Decimals = Fixed.mid(Point + 1);
    }
    // Trailing zeros are trimmed down to MinDecimals. With "0.0#", 2.50 gives "2.5" and 2.00 gives
    // "2.0".
    while (Decimals.size() > P.MinDecimals && Decimals.endsWith(QLatin1Char('0')))
        Decimals.chop(1);
    // Without a '0' before the point, a zero integer part is left out: "#.##" turns 0.5 into ".5".
    if (IntPart == QLatin1String("0") && P.IntZeros == 0)
        IntPart.clear();
    while (IntPart.size() < P.IntZeros)
        IntPart.prepend(QLatin1Char('0'));
    if (P.Grouping) {
        // Separators go in every three digits from the right, so 1234567 becomes 1,234,567 with
        // ',' as the group separator.
        for (qsizetype I = IntPart.size() - 3; I > 0; I -= 3)
            IntPart.insert(I, Locale.groupSeparator());
    }
    if (Decimals.isEmpty())
        return IntPart;
    return IntPart + Locale.decimalPoint() + Decimals;
}

} // namespace

QString FormatFloat(const QString &Format, double Value)
{
    const QStringList S = Sections(Format);
    int Index = 0;
    // The negative or zero section is used only when it exists and is not empty; otherwise section
    // 0 applies. -0.0 counts as zero, not as negative.
    if (Value < 0 && S.size() >= 2 && !S[1].isEmpty())
        Index = 1;
    else if (Value == 0 && S.size() >= 3 && !S[2].isEmpty())
        Index = 2;
    const TPattern P = Parse(S[Index]);
    // A section with no placeholder shows only its literal text.
    if (!P.HasDigits)
        return P.Prefix + P.Suffix;
    QString Number = Digits(P, std::fabs(Value));
    // A value that rounds to nothing shows no minus sign.
    const bool Minus = Value < 0 && Index == 0
            && std::any_of(Number.cbegin(), Number.cend(), [](QChar C) { return C >= QLatin1Char('1') && C <= QLatin1Char('9'); });
    return (Minus ? QStringLiteral("-") : QString()) + P.Prefix + Number + P.Suffix;
}
