/*
 * Builds a git checkout on disk by writing numbered C files, committing them and then feeding git
 * a generated stream of commits to one more file. Every git call goes through one process runner
 * that blocks until the child exits and ends the program on failure. The steps depend on their
 * order: the files are committed before the history is stacked on them, and the uncommitted edits
 * come last.
 */
#include "big_checkout.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as a failure too, so no truncated file goes unnoticed.
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size())
        qFatal("could not write %s", name.constData());
    ::close(fd);
}

} // namespace

namespace BigCheckout {

QByteArray run(const BenchGit& git, const QString& folder, const QString& program, const QStringList& arguments,
               const QByteArray& input)
{
    QProcess process;
    process.setProcessEnvironment(git.environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(input);
    // Ends the child's input: fast-import reads until then, and the wait below has no time limit.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

QString filePath(int index)
{
    // Index 1234 gives module2/part4/file1234.c: 1234 / 500 is 2, and 1234 / 50 is 24, whose last
    // digit is 4.
    return u"module%1/part%2/file%3.c"_s.arg(index / 500).arg(index / 50 % 10).arg(index);
}

void make(const BenchGit& git, const QString& folder, int files)
{
    const auto runGit = [&](const QStringList& arguments, const QByteArray& input = {}) {
        run(git, folder, git.program, arguments, input);
    };
    QDir().mkpath(folder);
    for (int index = 0; index < files; ++index) {
        const QString path = folder + u'/' + filePath(index);
        // Fifty consecutive indexes share a folder, so only the first of them has to make it.
        if (index % 50 == 0)
            QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QByteArray text = "int value" + QByteArray::number(index) + " = " + QByteArray::number(index) + ";\n";
        if (index == firstMarked || index == lastMarkedOf(files))
            text += "/* " + marker.toUtf8() + " */\n";
        writeFile(path, text);
    }
    runGit({u"init"_s, u"--quiet"_s, u"--initial-branch=main"_s});
    runGit({u"add"_s, u"--all"_s});
    runGit({u"commit"_s, u"--quiet"_s, u"-m"_s, u"files"_s});
    // A long history of small changes to one file, in one stream.
    QByteArray stream;
    for (int commit = 0; commit < historyLength; ++commit) {
        const QByteArray message = "change " + QByteArray::number(commit) + "\n";
        const QByteArray content = "round " + QByteArray::number(commit) + "\n";
        stream += "commit refs/heads/main\ncommitter Bench <bench@example.com> " +
                  QByteArray::number(1'700'000'000 + commit) + " +0000\ndata " + QByteArray::number(message.size()) +
                  "\n" + message;
        // Only the first commit names its parent, the commit made above; later ones follow the
        // branch tip within the stream.
        if (commit == 0)
            stream += "from refs/heads/main^0\n";
        stream += "M 100644 inline history.txt\ndata " + QByteArray::number(content.size()) + "\n" + content + "\n";
    }
    runGit({u"fast-import"_s, u"--quiet"_s}, stream);
    // fast-import moves the branch but leaves index and working tree alone, so without this
    // history.txt would show as deleted.
    runGit({u"checkout"_s, u"--quiet"_s, u"HEAD"_s, u"--"_s, u"history.txt"_s});
    // Indexes 0, 5000, 10000 and so on; with 100,000 files the marked ones, 100 and 99,902, keep
    // their marker.
    for (int index = 0; index < files; index += 5'000)
        writeFile(folder + u'/' + filePath(index), "int changed;\n");
    // A checkout in use has an index git refreshed since its files were
    // written.
    runGit({u"status"_s, u"--porcelain=v2"_s});
}

} // namespace BigCheckout
