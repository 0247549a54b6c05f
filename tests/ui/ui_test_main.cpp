#include "ui/font_faces.h"

#include <QApplication>

#include <gtest/gtest.h>

// The kit's tests build and paint widgets, so they need a widget application
// (offscreen) with the app's fonts registered, as at start.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerBundledFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
