#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test executable gets a Qt application object, so queued signals, timers
// and settings behave as they do in the running app.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
