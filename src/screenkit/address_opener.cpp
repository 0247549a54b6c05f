#include "screenkit/address_opener.h"

#include "platform/default_apps.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Asks in the application's name; a link no application takes is dropped
// without a word, as there is nothing to ask.
bool askBeforeOpening(const QUrl& url)
{
    const std::optional<AddressOpener::Question> question = AddressOpener::questionFor(url);
    if (!question)
        return false;
    QMessageBox box(QMessageBox::Question, QString(), question->message, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("outsideLinkQuestion"));
    box.setInformativeText(question->address);
    // An address from outside text is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* open = box.addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Return cancels: a link never opens by a key pressed in passing.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == open;
}

} // namespace

AddressOpener::AddressOpener() : AddressOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

AddressOpener::AddressOpener(Launch launch) : AddressOpener(std::move(launch), askBeforeOpening) {}

AddressOpener::AddressOpener(Launch launch, Ask ask) : m_launch(std::move(launch)), m_ask(std::move(ask)) {}

std::optional<AddressOpener::Question> AddressOpener::questionFor(const QUrl& url)
{
    const std::optional<QString> application =
        DefaultApps::defaultFor(QStringLiteral("x-scheme-handler/") + url.scheme().toLower());
    if (!application)
        return std::nullopt;
    return Question{.message = QStringLiteral("Open this link in %1?").arg(DefaultApps::displayName(*application)),
                    .address = url.toString(QUrl::FullyEncoded).left(questionAddressLength)};
}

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
