#include "screenkit/address_opener.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace {

bool askBeforeOpening(const QUrl& url)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Open this address?"),
                    QStringLiteral("%1 is not a web page. Opening it hands it to another program on this computer.")
                        .arg(url.toDisplayString()),
                    QMessageBox::Open | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Open;
}

} // namespace

AddressOpener::AddressOpener() : AddressOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

AddressOpener::AddressOpener(Launch launch) : AddressOpener(std::move(launch), askBeforeOpening) {}

AddressOpener::AddressOpener(Launch launch, Ask ask) : m_launch(std::move(launch)), m_ask(std::move(ask)) {}

AddressOpener::Decision AddressOpener::decide(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A script address runs in whatever page takes it: never anyone's to open.
    if (!url.isValid() || scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("javascript") ||
        url.isLocalFile())
        return Decision::refuse;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? Decision::refuse : Decision::open;
    return Decision::ask;
}

bool AddressOpener::open(const QUrl& url) const
{
    switch (decide(url)) {
    case Decision::refuse:
        return false;
    case Decision::ask:
        if (!m_ask || !m_ask(url))
            return false;
        break;
    case Decision::open:
        break;
    }
    m_launch(url);
    return true;
}
