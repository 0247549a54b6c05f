#include "agentapi/mcp/mcp_bridge.h"
#include "app/single_instance_guard.h"
#include "app/tavrin_app.h"
#include "app/tavrin_app_delegate.h"
#include "app/termination_signal.h"
#include "platform/data_folder.h"
#include "platform/log_ring.h"
#include "platform/test_host.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <span>
#include <string_view>

int main(int argc, char** argv)
{
    // Coding agents start the executable as their MCP tool server: no window,
    // no store, nothing else of the app; it ends when standard input does.
    const auto isMcp = [](const char* argument) { return std::string_view(argument) == "--mcp"; };
    if (std::ranges::any_of(std::span(argv, argc), isMcp)) {
        QCoreApplication bridge(argc, argv);
        MCPBridge::runOnStandardStreams();
        return 0;
    }

    LogRing::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setDesktopFileName(QStringLiteral("com.brindlecove.Tavrin"));

    // A second start hands its links and files to the running app and ends.
    const QStringList requests = TavrinAppDelegate::outsideRequests(QApplication::arguments());
    SingleInstanceGuard guard;
    if (guard.forwardToRunning(requests))
        return 0;

    // Earlier builds kept their data in the same data folder, so there is
    // nothing to bring across; the folder is made here, before the store opens.
    // Under the test host nothing of the user's is touched.
    if (!TestHost::isRunning())
        (void)dataFolder();

    // Another start that won the race takes the requests instead.
    if (!guard.listen() && guard.forwardToRunning(requests))
        return 0;

    TerminationSignal termination;
    TavrinApp tavrin;
    QObject::connect(&guard, &SingleInstanceGuard::received, &tavrin,
                     [&tavrin](const QStringList& forwarded) { tavrin.open(forwarded); });
    tavrin.showFirstWindow();
    if (!requests.isEmpty())
        tavrin.open(requests);
    return QApplication::exec();
}
