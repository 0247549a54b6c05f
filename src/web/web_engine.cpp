#include "web/web_engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

MakeWebEngineView g_make = nullptr;

// Next to the executable when installed; else where this build put it.
QString modulePath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/" TAVRIN_WEB_ENGINE_NAME);
    return QFileInfo::exists(beside) ? beside : QStringLiteral(TAVRIN_WEB_ENGINE_PATH);
}

} // namespace

namespace WebEngine {

std::expected<std::unique_ptr<WebEngineView>, QString> make(WebEngineView::Store store, WebEngineView::Hooks hooks)
{
    if (!g_make) {
        QLibrary module(modulePath());
        g_make = reinterpret_cast<MakeWebEngineView>(module.resolve(makeWebEngineViewSymbol));
        if (!g_make)
            return std::unexpected(QStringLiteral("The web engine could not be loaded: %1").arg(module.errorString()));
    }
    return std::unique_ptr<WebEngineView>(g_make(store, std::move(hooks)));
}

bool isLoaded()
{
    return g_make != nullptr;
}

} // namespace WebEngine
