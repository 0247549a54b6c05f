#pragma once

#include <QString>

#include <expected>

// A fresh folder that only this user can enter (mode 0700), made for one run
// of an outside tool and removed with everything in it when this goes away.
// Tools run with it as their working folder, so nothing another user planted
// in the shared temporary folder ("ast.py", a config file) is found beside
// them. It lies in "scratch" under the app's folder in the user's cache home,
// which is private too.
class ScratchFolder {
public:
    // A new folder, never one that existed; fails with the system's words.
    static std::expected<ScratchFolder, QString> create();

    ScratchFolder(ScratchFolder&& other) noexcept;
    ScratchFolder& operator=(ScratchFolder&& other) noexcept;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const QString& path() const { return m_path; }

    // The folder that holds every scratch folder; empty without a cache home.
    static QString parentPath();

private:
    explicit ScratchFolder(QString path) : m_path(std::move(path)) {}
    void remove();

    QString m_path;
};
