/*
 * Runs the real git for tests and turns its result into values or test failures. Both run and
 * gitBytes go through start, which builds the environment, feeds standard input and collects the
 * output. The git method adds a check of the exit status to run, and init and commit are built on
 * git. Overrides are read when a run begins, so they must be set before the runs they should
 * affect.
 */
#include "git_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

QString gitExecutable()
{
    // Looked up once per process, through the PATH of the test program and not the one given to
    // git.
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("git"));
    return path;
}

} // namespace

GitFixture::GitFixture()
{
    EXPECT_TRUE(m_root.isValid());
}

QString GitFixture::path(const QString& relative) const
{
    return QDir::isAbsolutePath(relative) ? relative : m_root.filePath(relative);
}

// PATH is passed on so git can find the programs it starts itself. Other inherited variables, such
// as GIT_DIR, stay out, since they could point git at another repository.
GitFixture::Environment GitFixture::environment()
{
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    const QString date = QStringLiteral("2024-01-02T03:04:05+00:00");
    return {
        {QStringLiteral("PATH"), inherited.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"))},
        {QStringLiteral("HOME"), QDir::tempPath()},
        {QStringLiteral("LC_ALL"), QStringLiteral("C")},
        {QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null")},
        {QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1")},
        {QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Test Author")},
        {QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("author@example.com")},
        {QStringLiteral("GIT_AUTHOR_DATE"), date},
        {QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Test Committer")},
        {QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("committer@example.com")},
        {QStringLiteral("GIT_COMMITTER_DATE"), date},
        {QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0")},
    };
}

void GitFixture::readUserConfig(const QString& home, const QString& configHome)
{
    // The empty GIT_CONFIG_GLOBAL makes start drop the /dev/null entry. With that entry still in
    // place git would ignore the config files under both folders.
    m_overrides.insert({{QStringLiteral("HOME"), home},
                        {QStringLiteral("XDG_CONFIG_HOME"), configHome},
                        {QStringLiteral("GIT_CONFIG_GLOBAL"), QString()}});
}

void GitFixture::set(const QString& name, const QString& value)
{
    m_overrides.insert(name, value);
}

GitFixture::Finished GitFixture::start(const QString& folder, const QStringList& arguments,
                                       const QByteArray& input) const
{
    QProcess process;
    QProcessEnvironment fixed;
    Environment variables = environment();
    // An override replaces the fixed value of the same name, so HOME from readUserConfig wins over
    // the temporary folder.
    variables.insert(m_overrides);
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
        if (!variable.value().isEmpty())
            fixed.insert(variable.key(), variable.value());
    process.setProcessEnvironment(fixed);
    process.setWorkingDirectory(path(folder));
    // git writes its answer into a file rather than a pipe: on a loaded
    // machine a short answer read back through the pipe now and then came
    // back empty with status 0, which no test here should have to guess at.
    QTemporaryFile answer(QDir::tempPath() + QStringLiteral("/git-answer-XXXXXX"));
    // The file has to be opened first, because its unique name exists only from then on.
    if (!answer.open()) {
        ADD_FAILURE() << "no file for git's answer: " << answer.errorString().toStdString();
        return {};
    }
    process.setStandardOutputFile(answer.fileName());
    process.start(gitExecutable(), arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "git " << arguments.join(u' ').toStdString() << ": " << process.errorString().toStdString();
        return {};
    }
    process.write(input);
    // Commands that read standard input to its end would wait forever if the channel stayed open,
    // even when there is no input.
    process.closeWriteChannel();
    // The limit is 60 seconds. After a kill the second wait lets the process end before its
    // QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "git " << arguments.join(u' ').toStdString() << " did not finish";
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash has no usable exit code and becomes -1, so it can't pass for success.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.seek(0);
    return {answer.readAll(), process.readAllStandardError(), status};
}

GitFixture::Output GitFixture::run(const QString& folder, const QStringList& arguments) const
{
    // git takes -c only before the subcommand, so the pair goes in front of the caller's
    // arguments. Runs through gitBytes don't get it.
    const Finished finished =
        start(folder, QStringList{QStringLiteral("-c"), QStringLiteral("init.defaultBranch=main")} + arguments, {});
    return {QString::fromUtf8(finished.stdout), QString::fromUtf8(finished.stderr), finished.status};
}

QString GitFixture::git(const QString& folder, const QStringList& arguments) const
{
    const Output output = run(folder, arguments);
    EXPECT_EQ(output.status, 0) << "git " << arguments.join(u' ').toStdString() << ": " << output.stderr.toStdString();
    QString out = output.stdout;
    // One line end goes and no more: "a\n\n" becomes "a\n".
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

QByteArray GitFixture::gitBytes(const QString& folder, const QStringList& arguments, const QByteArray& input) const
{
    const Finished finished = start(folder, arguments, input);
    EXPECT_EQ(finished.status, 0) << "git " << arguments.join(u' ').toStdString() << ": "
                                  << finished.stderr.toStdString();
    return finished.stdout;
}

void GitFixture::init(const QString& folder) const
{
    // The folder must exist before git starts, as it is the working directory of the process.
    EXPECT_TRUE(QDir().mkpath(path(folder)));
    git(folder, {QStringLiteral("init"), QStringLiteral("--quiet")});
}

void GitFixture::write(const QString& file, const QByteArray& contents) const
{
    const QString target = path(file);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    QFile out(target);
    // ASSERT_TRUE returns from this function on failure, which gtest allows only in functions
    // returning void.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << target.toStdString();
    out.write(contents);
}

QString GitFixture::commit(const QString& folder, const QString& message) const
{
    // With --all, deleted files are staged as well as new and changed ones.
    git(folder, {QStringLiteral("add"), QStringLiteral("--all")});
    git(folder, {QStringLiteral("commit"), QStringLiteral("--quiet"), QStringLiteral("--allow-empty"),
                 QStringLiteral("-m"), message});
    // Author, committer and dates are fixed, so the same tree, parent and message give the same id
    // each time, unless overrides change them.
    return git(folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
}
