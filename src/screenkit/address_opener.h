#pragma once

#include <QUrl>

#include <functional>

// How the bench opens an address that came from outside text (a project's
// description, the forge, the account): a web address goes straight to the
// browser; any other scheme is shown to the user first and opens only when
// they say so; a local file, a script, or an address with no scheme (which
// would name a file or a program on this computer), is never opened.
class AddressOpener {
public:
    enum class Decision { open, ask, refuse };

    // Hands an address to the desktop.
    using Launch = std::function<void(const QUrl&)>;
    // Asks whether to open an address that is no web page; true opens it.
    using Ask = std::function<bool(const QUrl&)>;

    // The desktop's handler, after a question in a message box where needed.
    AddressOpener();
    // `launch` after the message box's question where needed.
    explicit AddressOpener(Launch launch);
    AddressOpener(Launch launch, Ask ask);

    static Decision decide(const QUrl& url);

    // Opens the address as decide() says; whether it was handed on.
    bool open(const QUrl& url) const;

private:
    Launch m_launch;
    Ask m_ask;
};
