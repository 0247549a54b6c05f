#include "git/source_control.h"
#include "git/working_tree_scanner.h"

#include "source_control_environment.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file name as the file system holds it, and whether git can be handed it
// exactly: a name that isn't UTF-8 reads back with U+FFFD in place of its
// stray bytes, so it and a name that really holds U+FFFD look the same.
struct AwkwardName {
    std::string name;
    QByteArray bytes;
    bool exact = true;

    friend void PrintTo(const AwkwardName& name, std::ostream* out) { *out << name.name; }
};

const QList<AwkwardName>& awkwardNames()
{
    static const QList<AwkwardName> names{
        {"Brackets", "f[1].txt"},
        {"Star", "f*"},
        {"Question", "f?"},
        {"PathspecMagic", ":!f1.txt"},
        {"Dash", "-"},
        {"ShortOption", "-q"},
        {"LongOption", "--force"},
        {"NotUTF8", "bad\xff", false},
        {"ReplacementCharacter", "bad\xef\xbf\xbd", false},
    };
    return names;
}

// Files a name read as a pattern or an option would also reach.
const QList<QByteArray> decoys{"f1.txt", "fx", "plain"};

class AwkwardPath : public testing::TestWithParam<AwkwardName> {
protected:
    void SetUp() override
    {
        fixture.init(repo);
        for (const QByteArray& name : allNames())
            writeFile(name, "base\n");
        fixture.commit(repo, u"base"_s);
        for (const QByteArray& name : allNames())
            writeFile(name, "edited\n");
    }

    // Qt reads names as UTF-8, so it can't remove one that isn't; the folder
    // goes once these are gone.
    void TearDown() override
    {
        for (const QByteArray& name : allNames())
            ::unlink((QFile::encodeName(repo) + '/' + name).constData());
    }

    static QList<QByteArray> allNames()
    {
        QList<QByteArray> names = decoys;
        for (const AwkwardName& name : awkwardNames())
            names.append(name.bytes);
        return names;
    }

    void writeFile(const QByteArray& name, const QByteArray& contents) const
    {
        const QByteArray path = QFile::encodeName(repo) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        EXPECT_EQ(::write(fd, contents.constData(), contents.size()), contents.size());
        ::close(fd);
    }

    QByteArray readFile(const QByteArray& name) const
    {
        const QByteArray path = QFile::encodeName(repo) + '/' + name;
        QByteArray contents(64, '\0');
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            return {};
        const auto length = ::read(fd, contents.data(), contents.size());
        ::close(fd);
        contents.resize(std::max<qsizetype>(0, length));
        return contents;
    }

    // The names whose contents are `contents`, in table order.
    QList<QByteArray> namesHolding(const QByteArray& contents) const
    {
        QList<QByteArray> names;
        for (const QByteArray& name : allNames()) {
            if (readFile(name) == contents)
                names.append(name);
        }
        return names;
    }

    static QString shown(const QByteArray& name) { return QString::fromUtf8(name); }

    SourceControlEnvironment environment;
    GitFixture fixture;
    const QString repo = fixture.path(u"repo"_s);
};

TEST_P(AwkwardPath, ScanAndStatusListTheFile)
{
    const QString path = shown(GetParam().bytes);
    const auto scan = WorkingTreeScanner(repo).scan(CodeBase::lastCommit());
    ASSERT_TRUE(scan);
    EXPECT_TRUE(std::ranges::any_of(
        scan->files, [&](const CodeFile& file) { return file.path == path && file.status == FileStatus::modified; }));

    const auto state = SourceControl::readStatus(repo);
    ASSERT_TRUE(state);
    EXPECT_TRUE(std::ranges::any_of(state->unstaged, [&](const GitChange& change) {
        return change.path == path && change.kind.value == GitChange::Kind::Case::modified;
    }));
}

TEST_P(AwkwardPath, DiscardReachesThatFileAlone)
{
    const AwkwardName& name = GetParam();
    const auto result = SourceControl::discard({{shown(name.bytes), std::nullopt, {}}}, repo);
    EXPECT_EQ(result.succeeded, name.exact) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(namesHolding("base\n"), name.exact ? QList{name.bytes} : QList<QByteArray>{});
}

TEST_P(AwkwardPath, UnstageReachesThatFileAlone)
{
    const AwkwardName& name = GetParam();
    fixture.git(repo, {u"add"_s, u"--all"_s});
    const auto result = SourceControl::unstage({shown(name.bytes)}, false, repo);
    EXPECT_EQ(result.succeeded, name.exact) << result.message.value_or(QString()).toStdString();

    const auto state = SourceControl::readStatus(repo);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->staged.size(), allNames().size() - (name.exact ? 1 : 0));
    EXPECT_EQ(std::ranges::count(state->staged, shown(name.bytes), &GitChange::path),
              name.exact ? 0 : std::ranges::count(allNames(), shown(name.bytes), shown));
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardPath, testing::ValuesIn(awkwardNames()), CaseName());

} // namespace
