#include "tasks/attachment_opener.h"

#include "ui/file_manager.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Types that run, or describe something to run, when the desktop opens them.
const QStringList runnableTypes = {
    QStringLiteral("application/x-executable"),     QStringLiteral("application/x-sharedlib"),
    QStringLiteral("application/x-pie-executable"), QStringLiteral("application/x-desktop"),
    QStringLiteral("application/x-shellscript"),    QStringLiteral("application/x-ms-dos-executable"),
    QStringLiteral("application/vnd.appimage"),     QStringLiteral("application/x-msdownload"),
};

} // namespace

AttachmentOpener::AttachmentOpener()
    : AttachmentOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }, &FileManager::showItem)
{}

AttachmentOpener::AttachmentOpener(Open open, Show show) : m_open(std::move(open)), m_show(std::move(show)) {}

AttachmentOpener::Way AttachmentOpener::wayFor(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 || info.isExecutable())
        return Way::show;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    const bool runs = std::ranges::any_of(runnableTypes, [&type](const QString& name) { return type.inherits(name); });
    return runs ? Way::show : Way::open;
}

void AttachmentOpener::open(const QString& path) const
{
    switch (wayFor(path)) {
    case Way::open:
        m_open(QUrl::fromLocalFile(path));
        return;
    case Way::show:
        m_show(path);
        return;
    }
}

void AttachmentOpener::show(const QString& path) const
{
    m_show(path);
}
