#pragma once

#include <QCoreApplication>

// What a test executable that shows web pages sets before its application
// exists. The engine's sandbox cannot start as root, which the tests run as;
// the app a user runs keeps it.
inline void prepareWebEngineForTests()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
