#pragma once

#include <QString>

// A number written after a format pattern, as column DisplayFormats give it:
// "0" a digit always written, "#" a digit written when significant, "." the decimal point,
// "," anywhere in the integer part groups thousands, text in quotes and any other character
// before the first or after the last digit placeholder is written as it stands. Up to three
// sections separated by ";" serve positive, negative (written without its own minus sign) and
// zero values; an empty or missing section falls back to the first. The decimal point and the
// group separator are those of the default QLocale.
QString FormatFloat(const QString &Format, double Value);
