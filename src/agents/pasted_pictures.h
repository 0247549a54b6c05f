#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <expected>
#include <memory>

// The pictures the user pastes into the chat's composer, as PNG files in a
// folder only the user can read: made on the first paste with a name nobody
// else can take first, and removed with everything in it when this goes.
// The agent is sent the bytes, so nothing needs a file after the message.
class PastedPictures {
public:
    PastedPictures();
    ~PastedPictures();
    PastedPictures(const PastedPictures&) = delete;
    PastedPictures& operator=(const PastedPictures&) = delete;

    // The new file's path, or the file system's message.
    std::expected<QString, QString> save(const QImage& image);
    // The folder, once a picture was pasted.
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};
