#pragma once

#include <QByteArrayView>
#include <QString>

// A whole file mapped read-only into memory, its pages mapped at once rather
// than one fault at a time as they are first read: for files read from end
// to end, such as git's index. Empty when the file cannot be opened, is
// empty or cannot be mapped.
class MappedFile {
public:
    // The file open at `handle` (which stays the caller's), or at `path`.
    explicit MappedFile(int handle);
    explicit MappedFile(const QString& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isMapped() const { return m_data != nullptr; }
    QByteArrayView bytes() const { return {m_data, m_size}; }

private:
    void map(int handle);

    const char* m_data = nullptr;
    qsizetype m_size = 0;
};
