#include <QCoreApplication>

#include <gtest/gtest.h>

// The request worker dispatches the calling thread's events while it waits, so its tests
// run on a thread with a Qt event loop: the main thread of a QCoreApplication.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication App(argc, argv);
    return RUN_ALL_TESTS();
}
