#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

// A request from outside the bench to open a file: the file, its checkout and
// repository, and its path inside the checkout. Every request has an id of its
// own, so the same file asked for twice is seen twice.
struct FileRequest {
    QUrl file;
    QUrl checkout;
    QUrl repository;
    QString path;
    QUuid id = QUuid::createUuid();

    friend bool operator==(const FileRequest&, const FileRequest&) = default;
};
