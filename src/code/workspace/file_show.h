#pragma once

#include <QString>

// What a request from elsewhere may ask of the workspace that owns it once
// it knows where the file is.
class FileShow {
public:
    // Opens the current checkout's file at `path` in a kept tab, with the
    // keyboard focus in its editor.
    virtual void showFile(const QString& path) = 0;
    // Opens the file in a window of its own.
    virtual void showElsewhere(const QString& file) = 0;

protected:
    ~FileShow() = default;
};
