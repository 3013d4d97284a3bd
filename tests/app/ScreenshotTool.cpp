// Takes pictures of the main window for a look at its layout and captions on a real display
// (for instance under xvfb-run). Not a test.
//
//   app_screenshot OUT.png            the whole screen, as it is now (start the program first)
//   app_screenshot OUT.png --window   a main window of its own, filling the screen, with a few
//                                     sample rows
#include "app/uApplication.h"
#include "app/uFormMain.h"

#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void AddSampleRows(TFrmMain &Form)
{
    Form.MemTable2.InsertRecord({20150301, QStringLiteral("技术交流群"), true, QStringLiteral("技术交流群(20150301)")});
    Form.MemTable2.InsertRecord({12345678, QStringLiteral("同学会"), false, QStringLiteral("同学会(12345678)")});
    Form.MemTable1.InsertRecord({QStringLiteral("技术交流群(20150301)"), QStringLiteral("会议纪要 2015-03.docx"),
                                 48213, QStringLiteral("小王(10001)"), QStringLiteral("2015-03-01 10:00:00"), 12,
                                 QStringLiteral("永不过期"), QStringLiteral("/104/a")});
    Form.MemTable1.InsertRecord({QStringLiteral("技术交流群(20150301)"), QStringLiteral("安装包_v1.06_最终版本_请勿外传.zip"),
                                 73400320, QStringLiteral("Talvik(10002)"), QStringLiteral("2015-03-02 08:30:15"), 3,
                                 QStringLiteral("2015-03-09 08:30:15"), QStringLiteral("/104/b")});
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_screenshot OUT.png [--window]\n");
        return 2;
    }
    const QString Out = QString::fromLocal8Bit(argv[1]);
    if (argc > 2 && QByteArray(argv[2]) == "--window") {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        AddSampleRows(Form);
        Form.show();
        // Without a window manager (a bare X server) nobody carries out the maximised state;
        // take the screen's free area as a window manager would.
        if (QScreen *Screen = Form.screen())
            Form.setGeometry(Screen->availableGeometry());
        QTimer::singleShot(1500, [&] { Application.exit(Form.grab().save(Out) ? 0 : 1); });
        return Application.exec();
    }
    QScreen *Screen = QGuiApplication::primaryScreen();
    return Screen && Screen->grabWindow(0).save(Out) ? 0 : 1;
}
