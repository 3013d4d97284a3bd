#pragma once

// The kinds of value a data set field holds. Text is Unicode; its declared size counts characters.
enum class TFieldType {
    ftString,   // text with a declared size in characters (code points)
    ftLargeint, // 64-bit signed integer
    ftBoolean,
};
