#include "git/git_config.h"

#include "support/git_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A config text, and a key whose value git and the reader must agree on.
struct ConfigRow {
    const char* name;
    const char* text;
    const char* key;
};

const ConfigRow configRows[] = {
    {"Plain", "[core]\n\tautocrlf = input\n", "core.autocrlf"},
    {"LetterCaseOfSectionAndKey", "[CoRe]\n\tAutoCRLF = TRUE\n", "core.autocrlf"},
    {"SettingOnTheHeaderLine", "[core] fileMode = false\n", "core.filemode"},
    {"QuotedCommentMarks", "[core]\n\texcludesFile = \"a ; b # c\" ; a comment\n", "core.excludesFile"},
    {"EscapesAndInnerSpaces", "[core]\n\texcludesFile =  a\\tb   c \\\"d\\\"  \n", "core.excludesFile"},
    {"ContinuedLine", "[core]\n\texcludesFile = one\\\n two\n", "core.excludesFile"},
    {"LastWins", "[core]\n\tautocrlf = true\n[core]\n\tautocrlf = false\n", "core.autocrlf"},
    {"KeyWithoutValue", "[core]\n\tfileMode\n", "core.fileMode"},
    {"EmptyValue", "[core]\n\tfileMode =\n", "core.fileMode"},
    {"Number", "[core]\n\tfileMode = 2\n", "core.fileMode"},
    {"Zero", "[core]\n\tfileMode = 0\n", "core.fileMode"},
    {"NotABoolean", "[core]\n\tfileMode = maybe\n", "core.fileMode"},
    {"SubsectionKeepsItsCase", "[remote \"Origin\"]\n\turl = x\n", "remote.Origin.url"},
    {"SubsectionOfAnotherCase", "[remote \"Origin\"]\n\turl = x\n", "remote.origin.url"},
    {"OldSubsectionForm", "[remote.Origin]\n\turl = y\n", "remote.origin.url"},
    {"CommentedOut", "# [core]\n; autocrlf = true\n[core]\nautocrlf = input # trailing\n", "core.autocrlf"},
    {"Unset", "[core]\n\tbare = false\n", "core.autocrlf"},
};

class GitConfigTest : public testing::TestWithParam<ConfigRow> {};

// git itself reads the text from a file, as text and as a boolean.
TEST_P(GitConfigTest, ReadsAsGitDoes)
{
    const ConfigRow& row = GetParam();
    GitFixture fixture;
    fixture.write("config", row.text);
    const auto gitValue = [&](const QStringList& type) -> std::optional<QString> {
        const GitFixture::Output out =
            fixture.run(fixture.root(), QStringList{"config", "--file", fixture.path("config")} + type +
                                            QStringList{"--get", row.key});
        if (out.status != 0)
            return std::nullopt;
        return out.stdout.chopped(1);
    };
    GitConfig config;
    config.add(QString::fromUtf8(row.text));

    const std::optional<QString> text = gitValue({});
    const std::optional<QString> ours = config.value(QString::fromUtf8(row.key));
    EXPECT_EQ(ours.has_value(), text.has_value());
    if (ours && text) {
        EXPECT_EQ(ours->toStdString(), text->toStdString());
    }
    const std::optional<QString> flag = gitValue({"--type=bool"});
    const std::optional<bool> ourFlag = config.flag(QString::fromUtf8(row.key));
    EXPECT_EQ(ourFlag ? std::optional<QString>(*ourFlag ? "true" : "false") : std::nullopt, flag);
}

INSTANTIATE_TEST_SUITE_P(Rows, GitConfigTest, testing::ValuesIn(configRows),
                         [](const testing::TestParamInfo<ConfigRow>& info) { return info.param.name; });

} // namespace
