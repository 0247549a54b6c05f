#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder for throwaway repositories made with the real git. Every
// git run gets a fixed environment: no global or system config, a fixed author
// and committer with fixed dates, "main" as the first branch, so results never
// depend on the machine or the user's settings. The folder goes with the object.
class GitFixture {
public:
    // What one git run wrote, decoded as UTF-8, and its exit status.
    struct Output {
        QString stdout;
        QString stderr;
        int status = 0;
    };
    // A variable name to its value.
    using Environment = QMap<QString, QString>;

    GitFixture();

    GitFixture(const GitFixture&) = delete;
    GitFixture& operator=(const GitFixture&) = delete;

    QString root() const { return m_root.path(); }
    // `relative` under the root; an absolute path is returned as it is.
    QString path(const QString& relative) const;

    // Runs git with `arguments` in `folder` (see `path`) and returns what it
    // wrote, whatever its exit status. A git that cannot be run fails the test.
    Output run(const QString& folder, const QStringList& arguments) const;
    // Like `run`, but a non-zero exit fails the test. Returns standard output
    // without its final line end.
    QString git(const QString& folder, const QStringList& arguments) const;
    // Like `git`, with `input` on standard input and the output as bytes,
    // for binary output and streams such as fast-import's.
    QByteArray gitBytes(const QString& folder, const QStringList& arguments, const QByteArray& input = {}) const;

    // Makes an empty repository in `folder` (created when missing) on branch main.
    void init(const QString& folder) const;
    // Writes `contents` to `file` (see `path`), creating its folders.
    void write(const QString& file, const QByteArray& contents) const;
    // Stages everything in the repository at `folder` and commits it, even with
    // no changes. Returns the new commit's id in hex.
    QString commit(const QString& folder, const QString& message = QStringLiteral("change")) const;

    // The environment of every run.
    static Environment environment();
    // Has every later run read the user's config files from the folder
    // `home` and the XDG config folder `configHome`, as the program does,
    // instead of none.
    void readUserConfig(const QString& home, const QString& configHome);
    // Sets one more variable for every later run.
    void set(const QString& name, const QString& value);

private:
    struct Finished {
        QByteArray stdout;
        QByteArray stderr;
        int status = -1;
    };
    // Runs git in `folder` under the fixed environment, writing `input` to it.
    Finished start(const QString& folder, const QStringList& arguments, const QByteArray& input) const;

    QTemporaryDir m_root;
    // Set over the fixed environment; a variable set empty is left out.
    Environment m_overrides;
};
