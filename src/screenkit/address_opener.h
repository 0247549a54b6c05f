#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// How the bench opens an address that came from outside text (a project's
// description, the forge, the account): a web address goes straight to the
// browser; any other scheme is shown to the user first and opens only when
// they say so, in a question that names the application that would take it;
// a local file, a script, or an address with no scheme (which would name a
// file or a program on this computer), is never opened.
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

    // What the question asks: the application that would open the address,
    // and the address, cut to questionAddressLength characters. None when no
    // application takes its scheme.
    struct Question {
        QString message;
        QString address;
    };
    static constexpr qsizetype questionAddressLength = 300;
    static std::optional<Question> questionFor(const QUrl& url);

    // Opens the address as decide() says; whether it was handed on.
    bool open(const QUrl& url) const;

private:
    Launch m_launch;
    Ask m_ask;
};
