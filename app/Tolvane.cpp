// The program: everything it does from its start to its end is in RunTolvane, which the tests
// run too.
#include "app/uAppConsts.h"
#include "app/uApplication.h"

int main(int argc, char *argv[])
{
    return RunTolvane(argc, argv, QString::fromLatin1(GROUP_WEB_HOST));
}
