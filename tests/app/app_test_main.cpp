#include <QApplication>

#include <gtest/gtest.h>

// The shell's tests build real windows (off screen), so this executable runs
// with a widget application instead of the plain one the other test folders use.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
