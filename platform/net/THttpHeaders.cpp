#include "platform/net/THttpHeaders.h"

#include "platform/core/TextUtils.h"

#include <unordered_map>

namespace {

// The name folded the way QString compares without regard to case: code point by code point, a
// pair's high surrogate kept and its low one taken from the folded code point, a lone surrogate
// as it is. Two names are equal here exactly when they compare equal there.
QString FoldedName(const QString &Name)
{
    QString folded;
    folded.reserve(Name.size());
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const QChar c = Name[i];
        if (c.isHighSurrogate() && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) {
            const char32_t fold = QChar::toCaseFolded(QChar::surrogateToUcs4(c, Name[i + 1]));
            folded += c;
            folded += QChar(QChar::lowSurrogate(fold));
            ++i;
        } else {
            folded += QChar(char16_t(QChar::toCaseFolded(char32_t(c.unicode()))));
        }
    }
    return folded;
}

} // namespace

qsizetype THttpHeaders::IndexOf(const QString &Name) const
{
    for (qsizetype i = 0; i < FHeaders.size(); ++i)
        if (FHeaders[i].FName.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void THttpHeaders::SetValue(const QString &Name, const QString &Value)
{
    if (Name.isEmpty())
        return;
    const qsizetype at = IndexOf(Name);
    if (at < 0) {
        FHeaders.append({Name, TrimWhite(Value)});
        return;
    }
    FHeaders[at].FValue = TrimWhite(Value);
    for (qsizetype i = FHeaders.size() - 1; i > at; --i)
        if (FHeaders[i].FName.compare(Name, Qt::CaseInsensitive) == 0)
            FHeaders.removeAt(i);
}

void THttpHeaders::Add(const QString &Name, const QString &Value)
{
    if (!Name.isEmpty())
        FHeaders.append({Name, TrimWhite(Value)});
}

QString THttpHeaders::Get(const QString &Name) const
{
    const qsizetype at = IndexOf(Name);
    return at < 0 ? QString() : FHeaders[at].FValue;
}

bool THttpHeaders::Exists(const QString &Name) const
{
    return IndexOf(Name) >= 0;
}

void THttpHeaders::Remove(const QString &Name)
{
    FHeaders.removeIf([&Name](const THttpHeaderInfo &h) { return h.FName.compare(Name, Qt::CaseInsensitive) == 0; });
}

QString THttpHeaders::RawWideHeaders() const
{
    QString text;
    for (const THttpHeaderInfo &h : FHeaders)
        text += h.FName + u':' + h.FValue + QLatin1String("\r\n");
    text += QLatin1String("\r\n");
    return text;
}

void THttpHeaders::SetRawWideHeaders(const QString &Text)
{
    FHeaders.clear();
    // Each name's entry by its folded name, and continuation lines appended in place: a text of
    // many distinct lines or of many folded lines is read in linear time.
    std::unordered_map<QString, qsizetype> entryOf;
    qsizetype last = -1;  // the entry that a continuation line extends
    for (const QString &line : SplitLines(Text)) {
        if (line.isEmpty())
            break;
        if (line.front() == u' ' || line.front() == u'\t') {
            if (last >= 0) {
                const QString more = TrimWhite(line);
                QString &value = FHeaders[last].FValue;
                if (!more.isEmpty()) {
                    if (!value.isEmpty())
                        value += u' ';
                    value += more;
                }
            }
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = line.left(colon);
        const auto [at, added] = entryOf.try_emplace(FoldedName(name), FHeaders.size());
        if (added)
            FHeaders.append({name, TrimWhite(line.mid(colon + 1))});
        else
            FHeaders[at->second].FValue = TrimWhite(line.mid(colon + 1));
        last = at->second;
    }
}
