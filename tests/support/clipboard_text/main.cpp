// Prints the text on the clipboard of the display it is started on, as a
// desktop program would paste it, for tests of what the real executable
// copied. The display's clipboard belongs to whoever copied last, so it is
// read by a client of that display rather than by the test's own process.

#include <QClipboard>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream(stdout) << QGuiApplication::clipboard()->text();
    return 0;
}
