#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// A request from outside the bench to open a file: the file, its checkout and
// repository, and its path inside the checkout. Every request has an id of its
// own, so the same file asked for twice is seen twice.
struct FileRequest {
    QUrl file;
    QUrl checkout;
    QUrl repository;
    QString path;
    QUuid id = QUuid::createUuid();

    // The request for `file` (which need not exist), links resolved: its
    // checkout is the first folder up from it that holds a ".git" entry, the
    // file-system root never, and its repository that checkout's main working
    // tree. None for a file inside a ".git" folder, one whose checkout does
    // not open as a repository, or one whose repository keeps its git folder
    // anywhere but a ".git" beside its main working tree (a submodule, or a
    // git folder kept apart): the code section opens none of those.
    static std::optional<FileRequest> forFile(const QString& file);

    friend bool operator==(const FileRequest&, const FileRequest&) = default;
};
