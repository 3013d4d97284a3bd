#include "platform/text/CharsetTable.h"

#include <algorithm>

// Defined in the generated CharsetTableData.cpp.
extern const TCharsetRow CharsetTableRows[];
extern const std::size_t CharsetTableRowCount;

namespace {

// Charset names are ASCII; folding only ASCII letters keeps a name with look-alike characters
// (the Kelvin sign for "k", say) from matching a real one.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Compares a table name with an already folded key, folding the table name on the fly.
int CompareFolded(const char *TableName, const QByteArray &Key)
{
    const char *k = Key.constData();
    const char *kEnd = k + Key.size();
    for (;; ++TableName, ++k) {
        const unsigned char a = static_cast<unsigned char>(FoldAscii(*TableName));
        if (k == kEnd)
            return a == 0 ? 0 : 1;
        const unsigned char b = static_cast<unsigned char>(*k);
        if (a != b)
            return a < b ? -1 : 1;
    }
}

} // namespace

std::span<const TCharsetRow> CharsetTable()
{
    return {CharsetTableRows, CharsetTableRowCount};
}

unsigned short CharsetToCodePage(const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    QByteArray key;
    key.reserve(Name.size());
    for (QChar ch : Name) {
        // A name with anything beyond ASCII (or a NUL) is not in the table.
        if (ch.unicode() == 0 || ch.unicode() > 0x7F)
            return 0;
        key.append(FoldAscii(char(ch.unicode())));
    }
    const auto rows = CharsetTable();
    const auto it = std::lower_bound(rows.begin(), rows.end(), key, [](const TCharsetRow &Row, const QByteArray &Key) {
        return CompareFolded(Row.Name, Key) < 0;
    });
    if (it != rows.end() && CompareFolded(it->Name, key) == 0)
        return it->CodePage;
    return 0;
}
