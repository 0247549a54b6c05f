#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A kind of source or text file that the bench offers to open: its label, its
// extensions without the dot, and a remark for its tooltip.
struct FileKind {
    QString name;
    QStringList extensions;
    std::optional<QString> note;

    friend bool operator==(const FileKind&, const FileKind&) = default;

    // The twenty kinds, in the order of the rows on screen.
    static const QList<FileKind>& all();

    // The desktop's content types of the extensions, in their order: the MIME
    // type each extension's name gives, skipping an extension the desktop
    // knows no type for; a type two extensions share comes once.
    QStringList contentTypes() const;
};

// How a content type is named in a message: a dot and its preferred
// extension, else the type itself.
QString contentTypeName(const QString& mimeType);
