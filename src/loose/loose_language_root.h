#pragma once

#include <QString>

#include <optional>

// The folder that stands in for a checkout for a file of its own: where its
// language servers run, the key its language-tools answer is kept under, the
// name the servers know the file by, and the name the question shows.
struct LooseLanguageRoot {
    // The checkout's top folder, else the file's own folder.
    QString folder;
    // The key of the checkout's repository (shared with the code section),
    // else the file's folder.
    QString repository;
    // The file's path in `folder`.
    QString path;
    // The repository's folder name, else the file's folder name.
    QString name;

    // Links resolved; a file inside a ".git" folder counts as in no checkout.
    static LooseLanguageRoot forFile(const QString& file);

    friend bool operator==(const LooseLanguageRoot&, const LooseLanguageRoot&) = default;
};
