/*
 * Checks the value type that describes a file in a repository: how its name comes from its path,
 * how its status turns into text and back, and when two values count as equal. The values are
 * built by hand, so the tests need no repository or disk.
 */
#include "git/code_file.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CodeFile, NamesAFileByItsLastComponent)
{
    // A trailing slash is dropped before the last part is taken, so "docs/guide/" gives "guide",
    // while "/" alone stays "/" and an empty path gives an empty name.
    const QList<std::pair<QString, QString>> cases{
        {u"docs/notes/plan.txt"_s, u"plan.txt"_s}, {u"README"_s, u"README"_s}, {u"docs/guide/"_s, u"guide"_s},
        {QString(), QString()},                     {u"/"_s, u"/"_s},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(CodeFile{.path = path}.name(), name) << path.toStdString();
}

TEST(CodeFile, StatusesReadBackOnlyFromTheirExactTexts)
{
    const QList<std::pair<FileStatus, bool>> statuses{
        {FileStatus::unchanged, false}, {FileStatus::modified, true}, {FileStatus::added, true},
        {FileStatus::deleted, true},    {FileStatus::renamed, true},  {FileStatus::ignored, false},
    };
    QSet<QString> texts;
    for (const auto& [status, changed] : statuses) {
        const QString raw = rawString(status);
        texts.insert(raw);
        EXPECT_EQ(fileStatusFrom(raw), status) << raw.toStdString();
        EXPECT_EQ(CodeFile{.status = status}.isChanged(), changed) << raw.toStdString();
    }
    EXPECT_EQ(texts, (QSet<QString>{u"unchanged"_s, u"modified"_s, u"added"_s, u"deleted"_s, u"renamed"_s,
                                    u"ignored"_s}));
    // Reading forgives neither case nor spaces, and an unknown or empty text gives no status
    // instead of a default one.
    for (const QString& other : {u"Modified"_s, u" added"_s, u"added "_s, u"copied"_s, QString()})
        EXPECT_EQ(fileStatusFrom(other), std::nullopt) << other.toStdString();
}

TEST(CodeFile, EveryFieldTellsFilesApart)
{
    const ObjectID blob = ObjectID::forBlob("a\n");
    const CodeFile renamed{u"b.txt"_s, FileStatus::renamed, blob, blob, u"a.txt"_s};
    // Each copy differs from the first in a single field, so a comparison or hash that skipped
    // that field would fail below.
    CodeFile withoutOrigin = renamed;
    withoutOrigin.origin.reset();
    CodeFile withoutBase = renamed;
    withoutBase.baseID.reset();
    CodeFile otherStatus = renamed;
    otherStatus.status = FileStatus::added;

    for (const CodeFile& other : {withoutOrigin, withoutBase, otherStatus}) {
        EXPECT_NE(other, renamed);
        EXPECT_NE(qHash(other), qHash(renamed));
    }
    EXPECT_EQ(qHash(renamed), qHash(CodeFile(renamed)));
}

} // namespace
