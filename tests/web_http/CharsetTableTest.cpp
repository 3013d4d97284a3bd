// The charset table against the public lists it was made from, and the rows the decoding of
// answers leans on.
#include "platform/text/CharsetTable.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

namespace {

const QString DataDir = QStringLiteral(TOLVANE_TEST_DATA "/charsets/");

// "name;codepage" rows (or "codepage;name;..." with NameFirst false), comment lines skipped.
QList<QPair<QString, int>> ReadPairs(const QString &File, bool NameFirst = true)
{
    QFile f(DataDir + File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    QList<QPair<QString, int>> rows;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u';');
        rows.append(NameFirst ? qMakePair(fields[0], fields[1].toInt()) : qMakePair(fields[1], fields[0].toInt()));
    }
    return rows;
}

// The registry's entries: each a list of its name and aliases.
QList<QStringList> ReadRegistry()
{
    QFile f(DataDir + QStringLiteral("character-sets.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QList<QStringList> entries;
    int depth = 0;  // nesting of <record>
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"record") {
            ++depth;
            entries.append(QStringList());
        } else if (xml.isEndElement() && xml.name() == u"record") {
            --depth;
        } else if (depth > 0 && xml.isStartElement() && (xml.name() == u"name" || xml.name() == u"alias")) {
            // One alias carries a note after a line break; a name has no blanks.
            const QString name = xml.readElementText().simplified().section(u' ', 0, 0);
            entries.last().append(name);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

} // namespace

TEST(CharsetTable, TellingRowsWithoutRegardToCase)
{
    const struct { const char *Name; int CodePage; } cases[] = {
        {"UTF-8", 65001},       {"utf-8", 65001},       {"GB2312", 936},     {"gb2312", 936},
        {"GBK", 936},           {"gbk", 936},           {"CP936", 936},      {"cp936", 936},
        {"GB18030", 54936},     {"Big5", 950},          {"BIG5", 950},       {"ISO-8859-1", 28591},
        {"latin1", 28591},      {"LATIN1", 28591},      {"US-ASCII", 20127}, {"ASCII", 20127},
        {"UTF-16", 1200},       {"windows-1252", 1252}, {"WINDOWS-1252", 1252},
        // held without a code page, not held, empty
        {"ISO_646.basic:1983", 0}, {"no-such-charset", 0}, {"", 0}, {"utf-8 ", 0},
        // a look-alike letter beyond ASCII does not fold onto a real name
        {"\xE2\x84\xAAOI8-R", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharsetToCodePage(QString::fromUtf8(c.Name)), c.CodePage) << c.Name;
}

TEST(CharsetTable, EveryRowIsFoundByItsOwnName)
{
    // Also proves the rows are sorted the way the lookup searches them.
    QSet<QString> seen;
    for (const TCharsetRow &row : CharsetTable()) {
        const QString name = QString::fromLatin1(row.Name);
        EXPECT_FALSE(seen.contains(name.toLower())) << "twice: " << row.Name;
        seen.insert(name.toLower());
        EXPECT_EQ(CharsetToCodePage(name), row.CodePage) << row.Name;
        EXPECT_EQ(CharsetToCodePage(name.toUpper()), row.CodePage) << row.Name;
    }
}

TEST(CharsetTable, AgreesWithTheNameToCodePageLists)
{
    for (const QString &file : {QStringLiteral("CodePageNameMappings.csv"), QStringLiteral("CoreLibEncodingNames.derived.csv")}) {
        const auto rows = ReadPairs(file);
        EXPECT_FALSE(rows.isEmpty());
        for (const auto &row : rows)
            EXPECT_EQ(CharsetToCodePage(row.first), row.second) << file.toStdString() << ": " << row.first.toStdString();
    }
}

TEST(CharsetTable, PreferredNamesGiveACodePageThatPrefersThem)
{
    QMap<QString, QSet<int>> preferredBy;
    for (const auto &row : ReadPairs(QStringLiteral("PreferredCodePageNames.csv"), false))
        preferredBy[row.first.toLower()].insert(row.second);
    ASSERT_FALSE(preferredBy.isEmpty());
    for (auto it = preferredBy.cbegin(); it != preferredBy.cend(); ++it)
        EXPECT_TRUE(it.value().contains(CharsetToCodePage(it.key()))) << it.key().toStdString();
}

TEST(CharsetTable, HoldsEveryRegistryNameWithItsEntrysCodePage)
{
    QMap<QString, int> listed;
    for (const QString &file : {QStringLiteral("CodePageNameMappings.csv"), QStringLiteral("CoreLibEncodingNames.derived.csv")})
        for (const auto &row : ReadPairs(file))
            listed.insert(row.first.toLower(), row.second);

    QSet<QString> held;
    for (const TCharsetRow &row : CharsetTable())
        held.insert(QString::fromLatin1(row.Name).toLower());

    const QList<QStringList> entries = ReadRegistry();
    ASSERT_GT(entries.size(), 250);
    for (const QStringList &names : entries) {
        QSet<int> entryPages;
        for (const QString &n : names)
            if (listed.contains(n.toLower()))
                entryPages.insert(listed.value(n.toLower()));
        for (const QString &n : names) {
            EXPECT_TRUE(held.contains(n.toLower())) << n.toStdString();
            if (listed.contains(n.toLower()))
                continue;
            // A name the lists leave out names the same character set as the rest of its entry.
            const int page = CharsetToCodePage(n);
            if (entryPages.isEmpty())
                EXPECT_EQ(page, 0) << n.toStdString();
            else
                EXPECT_TRUE(entryPages.contains(page)) << n.toStdString() << " got " << page;
        }
    }
}
