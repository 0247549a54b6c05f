/*
 * Writes pasted images as PNG files into one temporary directory, which the first save creates and
 * later saves share. Files get random names and are opened only when new, so one paste can't
 * overwrite another.
 */
#include "agents/pasted_pictures.h"

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace Qt::StringLiterals;

PastedPictures::PastedPictures() = default;
PastedPictures::~PastedPictures() = default;

QString PastedPictures::folder() const
{
    return m_folder && m_folder->isValid() ? m_folder->path() : QString();
}

std::expected<QString, QString> PastedPictures::save(const QImage& image)
{
    if (!m_folder || !m_folder->isValid()) {
        // A fresh name made with mkdtemp: created here or not at all, and
        // readable by the user alone.
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/Pasted for Claude-XXXXXX"_s);
        if (!m_folder->isValid())
            return std::unexpected(m_folder->errorString());
    }
    // Six hex digits can repeat; NewOnly then fails the save rather than replace the earlier
    // picture.
    const QString name =
        u"Pasted picture "_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toUpper() + u".png"_s;
    QFile file(m_folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(file.errorString());
    // The flush brings out buffered write errors, such as a full disk, before the path is
    // returned.
    if (!image.save(&file, "png") || !file.flush())
        return std::unexpected(file.errorString().isEmpty() ? u"The picture couldn't be written."_s
                                                            : file.errorString());
    return file.fileName();
}
