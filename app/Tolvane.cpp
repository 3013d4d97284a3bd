// Program start-up. The windows are not built yet; until then the program says so.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("Tolvane"),
                             QStringLiteral("Tolvane: the main window is not built yet."));
    return 0;
}
