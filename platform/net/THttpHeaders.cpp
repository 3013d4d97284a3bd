#include "platform/net/THttpHeaders.h"

#include "platform/core/TextUtils.h"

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
    QString lastName;  // the header that a continuation line extends
    for (const QString &line : SplitLines(Text)) {
        if (line.isEmpty())
            break;
        if (line.front() == u' ' || line.front() == u'\t') {
            if (!lastName.isEmpty())
                SetValue(lastName, Get(lastName) + u' ' + TrimWhite(line));
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        if (name.isEmpty())
            continue;
        SetValue(name, line.mid(colon + 1));
        lastName = name;
    }
}
