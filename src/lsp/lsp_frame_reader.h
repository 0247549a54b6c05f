#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <optional>

// Cuts a language server's output, which arrives in chunks of any size, into
// message bodies ("Content-Length: n", an empty line, n bytes), and frames
// outgoing bodies the same way.
class LSPFrameReader {
public:
    // The stream cannot be framed. `header` is the excerpt of the header as
    // read, or of the bytes when no header end came within 8,192 bytes.
    struct Failure {
        enum class Kind {
            // No readable length, or no header end in time.
            unframed,
            // A declared length of `bodyLimit` or more.
            tooLarge,
            // A body that stopped short of its declared length for longer
            // than a whole message takes to arrive.
            stalled,
        };
        Kind kind = Kind::unframed;
        QString header;

        // One sentence for the log and the user.
        QString message() const;
    };

    // The longest wait for a header's end, and the first declared length that
    // is refused (64 MiB): no message of the protocol comes near it, and a
    // server that declares more would have the client buffer it whole.
    static constexpr qsizetype maxHeaderWait = 8192;
    static constexpr qint64 bodyLimit = qint64(64) << 20;

    void append(const QByteArray& chunk) { m_buffer.append(chunk); }

    // The next complete body, or nothing while more bytes are needed.
    std::expected<std::optional<QByteArray>, Failure> next();

    // The header, as an excerpt, of a frame whose body has not all come;
    // nothing while no header is complete.
    std::optional<QString> awaitedHeader() const;

    // What has been received and not yet cut off.
    qsizetype buffered() const { return m_buffer.size() - m_start; }
    QByteArrayView pending() const { return QByteArrayView(m_buffer).sliced(m_start); }

    // The first 80 bytes of a server's output as one line of plain text, for
    // a reason shown to the user: line breaks and other control characters
    // become single blanks.
    static QString excerpt(QByteArrayView bytes);

    static QByteArray frame(const QByteArray& body);

private:
    // Bodies are cut by moving `m_start`; consumed bytes are dropped once a
    // call leaves the buffer, so it never grows with a long-running stream.
    void compact();

    QByteArray m_buffer;
    qsizetype m_start = 0;
};
