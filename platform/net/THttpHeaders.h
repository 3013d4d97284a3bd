#pragma once

#include <QList>
#include <QString>

// One header of a collection.
struct THttpHeaderInfo
{
    QString FName;
    QString FValue;
};

// An ordered collection of HTTP headers. Names compare without regard to letter case.
//
// A request's collection holds one entry per name (SetValue replaces). An answer's collection is
// filled with Add and keeps every header line as received, so that each Set-Cookie line of an
// answer is an entry of its own, in order.
class THttpHeaders
{
public:
    // Stores the value, blanks and control characters at both ends removed, under the name: the
    // first entry of that name gets it (further ones are dropped), else a new entry is added at
    // the end. An empty name is ignored.
    void SetValue(const QString &Name, const QString &Value);
    // Adds an entry at the end even when the name is there already. An empty name is ignored.
    void Add(const QString &Name, const QString &Value);
    // The value of the first entry of that name; empty when there is none.
    QString Get(const QString &Name) const;
    bool Exists(const QString &Name) const;
    // Removes every entry of that name.
    void Remove(const QString &Name);
    void Clear() { FHeaders.clear(); }

    const QList<THttpHeaderInfo> &AllHeaders() const { return FHeaders; }

    // For each entry a line of its name, ":" and its value (no blank after the colon), each line
    // ended by CRLF, then one more CRLF.
    QString RawWideHeaders() const;
    // Clears the collection, then reads the text line by line (lines end with CRLF, LF or CR): the
    // name is the text before the first ":", the value the rest with blanks at both ends removed;
    // a line that begins with a blank or a tab continues the value of the header before it, joined
    // with one blank; a line without ":" is skipped; the first empty line ends the text. A name
    // that comes again replaces the earlier value, in the earlier place.
    void SetRawWideHeaders(const QString &Text);

private:
    qsizetype IndexOf(const QString &Name) const;

    QList<THttpHeaderInfo> FHeaders;
};
