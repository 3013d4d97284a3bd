/*
 * Upper-cases text one UTF-16 unit at a time, so the result always has exactly the input's length.
 */
#include "platform/core/KeywordText.h"

QString UpperCodeUnits(QStringView Text)
{
    QString Result(Text.size(), Qt::Uninitialized);
    char16_t *Out = reinterpret_cast<char16_t *>(Result.data());
    const char16_t *In = Text.utf16();
    for (qsizetype I = 0, N = Text.size(); I < N; ++I) {
        const char16_t C = In[I];
        if (C < 0x80) {
            Out[I] = (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C;
        } else {
            const char32_t U = QChar::toUpper(char32_t(C));
            // A unit whose upper case needs a surrogate pair keeps its own value, preserving that
            // one-for-one length.
            Out[I] = U > 0xFFFF ? C : char16_t(U);
        }
    }
    return Result;
}
