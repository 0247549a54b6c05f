#include "support/run_tests.h"
#include "support/scoped_home.h"
#include "support/web_engine_tests.h"
#include "ui/font_faces.h"
#include "web_sites.h"

#include <QApplication>

#include <vector>

// The browser's tests drive real pages of the web engine, off screen, served
// by loopback sites.
int main(int argc, char** argv)
{
    prepareWebEngineForTests();
    // Signed-in pages keep their site data in the engine's store under the
    // home folder: a home of the tests' own keeps the user's untouched.
    ScopedHome home;
    // The engine reads its switches from the application's arguments when
    // the first page is made; the sites' port is known only once they listen.
    std::vector<char*> arguments(argv, argv + argc);
    static char engineArguments[] = "--webEngineArgs";
    static char anyCertificate[] = "--ignore-certificate-errors";
    arguments.push_back(engineArguments);
    arguments.push_back(anyCertificate);
    arguments.push_back(WebSites::engineSwitch());
    arguments.push_back(nullptr);
    int count = argc + 3;
    QApplication app(count, arguments.data());
    registerBundledFonts();
    WebSites::start();
    return runTests(count, arguments.data());
}
