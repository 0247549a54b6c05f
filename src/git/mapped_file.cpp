#include "git/mapped_file.h"

#include "platform/file_name_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::MappedFile(int handle)
{
    map(handle);
}

MappedFile::MappedFile(const QString& path)
{
    const int handle = ::open(FileNameBytes::bytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return;
    map(handle);
    ::close(handle);
}

MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(const_cast<char*>(m_data), std::size_t(m_size));
}

void MappedFile::map(int handle)
{
    struct stat info;
    if (::fstat(handle, &info) != 0 || info.st_size <= 0)
        return;
    void* data = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, handle, 0);
    if (data == MAP_FAILED)
        return;
    m_data = static_cast<const char*>(data);
    m_size = qsizetype(info.st_size);
}
