/*
 * Fills a table with file rows for the search benchmarks. It adds the eight fields, opens the
 * table, then appends Count rows drawn from one seeded generator, so a given Count gives the same
 * rows in every run. Each name joins two picks from Words, a number below 977, an optional marker
 * and an extension.
 */
#pragma once

#include "platform/data/TField.h"
#include "platform/data/TMemTable.h"

#include <QStringList>

#include <random>

// Realistic rows of the file table: Chinese and ASCII names, group keys, uploaders, times.
// About 18% of the names end in ".mp4" and about 1% hold "会议纪要", scattered over the table.
inline void FillFileRows(TMemTable &T, int Count)
{
    T.AddField("Qun", TFieldType::ftString, 128);
    T.AddField("FileName", TFieldType::ftString, 512);
    T.AddField("FileSize", TFieldType::ftLargeint);
    T.AddField("Uploador", TFieldType::ftString, 255);
    T.AddField("CreateTime", TFieldType::ftString, 20);
    T.AddField("DownTimes", TFieldType::ftLargeint);
    T.AddField("ExpireTime", TFieldType::ftString, 20);
    T.AddField("URL", TFieldType::ftString, 255);
    T.Open();

    // Every random draw comes from this one generator in a fixed order, so adding, removing or
    // reordering a draw changes every later row.
    std::mt19937 Rng(42);
    const QStringList Groups = {"技术交流群", "Qt开发者", "摄影爱好者", "同学会2015", "游戏公会", "Linux用户组"};
    const QStringList Words = {"项目资料", "课件", "Report", "setup", "照片", "论文", "Final", "备份", "notes",
                               "教程", "data", "音乐", "draft", "手册", "invoice", "简历"};
    const QStringList Exts = {".rar", ".zip", ".pdf", ".docx", ".jpg", ".7z", ".txt", ".xlsx"};
    const QStringList Nicks = {"小明", "alice", "老王", "Bob", "晴天", "zhang3", "月光", "dev_k"};
    const auto Pick = [&](const QStringList &L) { return L[std::uniform_int_distribution<int>(0, int(L.size()) - 1)(Rng)]; };
    std::uniform_int_distribution<int> Percent(0, 9999);

    T.DisableControls();
    for (int I = 0; I < Count; ++I) {
        const int G = I % int(Groups.size());
        QString Name = Pick(Words) + "_" + Pick(Words) + QString::number(I % 977);
        // Percent gives 0 to 9999, so below 100 is one row in 100 and below 1800 is 18 in 100; the
        // two draws are separate, so one row can hit both.
        if (Percent(Rng) < 100)
            Name += "会议纪要";
        Name += Percent(Rng) < 1800 ? QString(".mp4") : Pick(Exts);
        // The group key follows from the index: I = 8 gives G = 2 and the key 100000 + 2 * 7919 =
        // 115838.
        T.AppendRecord({Groups[G] + "(" + QString::number(100000 + G * 7919) + ")", Name,
                        qint64(std::uniform_int_distribution<int>(1, 2000000000)(Rng)),
                        Pick(Nicks) + "(" + QString::number(10000 + I % 50000) + ")",
                        QString("2015-%1-%2 12:%3:07").arg(1 + I % 12, 2, 10, QChar('0'))
                            .arg(1 + I % 28, 2, 10, QChar('0')).arg(I % 60, 2, 10, QChar('0')),
                        qint64(I % 300), I % 3 ? QString("永不过期") : QString("2015-06-30 00:00:00"),
                        QString("/%1/%2").arg(I).arg(I * 31)});
    }
    T.EnableControls();
}
