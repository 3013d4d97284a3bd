// The program as its start-up leaves it, run through the same RunTolvane that main calls (against
// a closed port on this machine instead of the group space): nothing here sets up for it, so a
// step that start-up stops doing fails here.
#include "app/uApplication.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class StartUpTest : public QObject
{
    Q_OBJECT

public:
    explicit StartUpTest(TFrmMain &Form)
        : FForm(Form)
    {
    }

private Q_SLOTS:
    void windowsAreUp()
    {
        QVERIFY(qobject_cast<TApplication *>(QCoreApplication::instance()));
        QVERIFY(FForm.isVisible());
        QVERIFY(FForm.isMaximized());
        QCOMPARE(QGuiApplication::applicationDisplayName(), FForm.windowTitle());
        QVERIFY(FForm.FrmLogin);
        QVERIFY(!FForm.FrmLogin->isVisible());
        QCOMPARE(FForm.WebHost(), QStringLiteral("127.0.0.1:1"));
    }

    // The standard buttons and the save dialog speak the window's language. Qt's Chinese
    // translation is part of the set-up, so its absence is a failure, not a skip.
    void qtTextsAreChinese()
    {
        QMessageBox Box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("继续下载请按“确定”"),
                        QMessageBox::Ok | QMessageBox::Cancel, &FForm);
        QCOMPARE(Box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(Box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

        FForm.dlgSave1->setOption(QFileDialog::DontUseNativeDialog);
        const auto *Buttons = FForm.dlgSave1->findChild<QDialogButtonBox *>();
        QVERIFY(Buttons);
        QVERIFY2(Buttons->button(QDialogButtonBox::Save)->text().contains(QStringLiteral("保存")),
                 qPrintable(Buttons->button(QDialogButtonBox::Save)->text()));
    }

private:
    TFrmMain &FForm;
};

int main(int argc, char *argv[])
{
    bool Ran = false;
    const int Result = RunTolvane(argc, argv, QStringLiteral("127.0.0.1:1"), [&](TFrmMain &Form) {
        Ran = true;
        StartUpTest Test(Form);
        QCoreApplication::exit(QTest::qExec(&Test, argc, argv));
    });
    return Ran ? Result : 1;
}

#include "StartUpTest.moc"
