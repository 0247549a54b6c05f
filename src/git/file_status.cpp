#include "git/file_status.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<FileStatus, const char16_t*>, 6> fileStatusTexts{{
    {FileStatus::unchanged, u"unchanged"},
    {FileStatus::modified, u"modified"},
    {FileStatus::added, u"added"},
    {FileStatus::deleted, u"deleted"},
    {FileStatus::renamed, u"renamed"},
    {FileStatus::ignored, u"ignored"},
}};

} // namespace

QString rawString(FileStatus status)
{
    for (const auto& [each, text] : fileStatusTexts) {
        if (each == status)
            return QString::fromUtf16(text);
    }
    return {};
}

std::optional<FileStatus> fileStatusFrom(QStringView raw)
{
    for (const auto& [each, text] : fileStatusTexts) {
        if (raw == QStringView(text))
            return each;
    }
    return std::nullopt;
}

size_t qHash(FileStatus status, size_t seed)
{
    return qHash(rawString(status), seed);
}
