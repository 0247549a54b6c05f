#include "git/source_control.h"
#include "git/working_tree_scanner.h"
#include "platform/file_name_bytes.h"

#include "source_control_environment.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file name as the file system holds it. git's output is read, and its
// arguments written, keeping the bytes of a name that are not UTF-8, so such
// a name and one that really holds U+FFFD stay apart, as the scan keeps them.
struct AwkwardName {
    std::string name;
    QByteArray bytes;

    friend void PrintTo(const AwkwardName& name, std::ostream* out) { *out << name.name; }
};

const QList<AwkwardName>& awkwardNames()
{
    static const QList<AwkwardName> names{
        {"Brackets", "f[1].txt"},      {"Star", "f*"},         {"Question", "f?"},
        {"PathspecMagic", ":!f1.txt"}, {"Dash", "-"},          {"ShortOption", "-q"},
        {"LongOption", "--force"},     {"NotUTF8", "bad\xff"}, {"ReplacementCharacter", "bad\xef\xbf\xbd"},
    };
    return names;
}

// Writes the file `name` (raw bytes, folders below `folder` made as needed).
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& contents)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.first(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    EXPECT_EQ(::write(fd, contents.constData(), contents.size()), contents.size());
    ::close(fd);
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

    void writeFile(const QByteArray& name, const QByteArray& contents) const { writeRaw(repo, name, contents); }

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

    static QString shown(const QByteArray& name) { return FileNameBytes::text(name); }

    SourceControlEnvironment environment;
    GitFixture fixture;
    const QString repo = fixture.path(u"repo"_s);
};

TEST_P(AwkwardPath, ScanAndStatusListTheFile)
{
    const QString path = shown(GetParam().bytes);
    const auto scan = WorkingTreeScanner(repo).scan(CodeBase::lastCommit());
    ASSERT_TRUE(scan);
    EXPECT_EQ(std::ranges::count_if(scan->files,
                                    [&](const CodeFile& file) {
                                        return FileNameBytes::bytes(file.path) == GetParam().bytes &&
                                               file.status == FileStatus::modified;
                                    }),
              1);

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
    EXPECT_TRUE(result.succeeded) << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(namesHolding("base\n"), QList{name.bytes});
}

TEST_P(AwkwardPath, UnstageReachesThatFileAlone)
{
    const AwkwardName& name = GetParam();
    fixture.git(repo, {u"add"_s, u"--all"_s});
    const auto result = SourceControl::unstage({shown(name.bytes)}, GitState::Head::born, repo);
    EXPECT_TRUE(result.succeeded) << result.message.value_or(QString()).toStdString();

    const auto state = SourceControl::readStatus(repo);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->staged.size(), allNames().size() - 1);
    EXPECT_EQ(std::ranges::count(state->staged, shown(name.bytes), &GitChange::path), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, AwkwardPath, testing::ValuesIn(awkwardNames()), CaseName());

// Latin-1 names: two that differ only in a byte that isn't UTF-8, one in a
// folder of such a name, one ignored by a rule. The scan
// lists each by a name that turns back into its bytes, as git status does.
TEST(NotUtf8Names, ScanListsEachFileByItsBytesAsGitStatusDoes)
{
    GitFixture fixture;
    const QString repo = fixture.path(u"repo"_s);
    fixture.init(repo);
    const QList<QByteArray> names{"caf\xe9.txt", "caf\xe8.txt", "d\xe9j\xe0/inner.txt", "na\xefve.txt",
                                  "r\xe9sum\xe9.log"};
    writeRaw(repo, ".gitignore", "*.log\n");
    writeRaw(repo, names[0], "coffee\n");
    writeRaw(repo, names[1], "other\n");
    fixture.commit(repo);
    writeRaw(repo, names[1], "edited\n");
    writeRaw(repo, names[2], "new\n");
    writeRaw(repo, names[3], "new\n");
    writeRaw(repo, names[4], "ignored\n");

    // "XY name" per entry, names as git wrote them.
    QList<QByteArray> git =
        fixture.gitBytes(repo, {u"status"_s, u"--porcelain"_s, u"-z"_s, u"--untracked-files=all"_s}).split('\0');
    git.removeAll(QByteArray());
    const auto scan = WorkingTreeScanner(repo).scan(CodeBase::lastCommit());
    ASSERT_TRUE(scan);
    QList<QByteArray> ours;
    for (const CodeFile& file : scan->files) {
        const QByteArray bytes = FileNameBytes::bytes(file.path);
        EXPECT_EQ(::access((QFile::encodeName(repo) + '/' + bytes).constData(), F_OK), 0) << bytes.toStdString();
        if (file.status == FileStatus::modified)
            ours.append(" M " + bytes);
        else if (file.status == FileStatus::added)
            ours.append("?? " + bytes);
        else
            EXPECT_TRUE(file.status == FileStatus::unchanged && (bytes == names[0] || bytes == ".gitignore"))
                << bytes.toStdString();
    }
    std::ranges::sort(git);
    std::ranges::sort(ours);
    EXPECT_EQ(ours, git);
    // The ignored one is left out.
    EXPECT_EQ(scan->files.size(), names.size());

    for (const QByteArray& name : names)
        ::unlink((QFile::encodeName(repo) + '/' + name).constData());
    ::rmdir((QFile::encodeName(repo) + "/d\xe9j\xe0").constData());
}

} // namespace
