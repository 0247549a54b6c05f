/*
 * Checks text search over a checkout's files at two levels. The tree tests write files into a
 * fixture's folder, call CodeSearch::searchFiles or a TextCache directly, and compare what is
 * found with ripgrep's matches or with counts worked out beforehand. The model tests drive a
 * CodeSearch object on a workspace instead: setOptions starts a search in the background, run asks
 * for its outcome without the typing delay, and the tests wait for the search to end before they
 * read results. Tree tests are skipped where ripgrep is not installed.
 */
#include "code/search/code_search.h"
#include "support/odd_files.h"
#include "workspace_fixture.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// One match as "path:line:location+length", the form both searches are
// compared in.
using SearchPlaces = QSet<QString>;

SearchPlaces SearchPlacesOf(const QList<SearchFileResult>& results)
{
    SearchPlaces places;
    for (const SearchFileResult& result : results) {
        for (const SearchMatch& match : result.matches)
            places.insert(
                u"%1:%2:%3+%4"_s.arg(result.path).arg(match.line).arg(match.range.location).arg(match.range.length));
    }
    return places;
}

// What ripgrep finds under `root` with `arguments`, its byte columns counted
// in UTF-16 units, at most `CodeSearch::fileLimit` matches from a file.
SearchPlaces SearchRipgrepPlaces(const QString& root, const QStringList& arguments)
{
    QProcess rg;
    rg.setWorkingDirectory(root);
    // The flags make ripgrep look at hidden and ignored files too and disregard the user's own
    // configuration, since the workspace search is handed a plain list of files. The pattern comes
    // last in `arguments`, and the "." after "--" is the folder to search, which puts "./" before
    // each reported path.
    rg.start(u"rg"_s, QStringList{u"--json"_s, u"--no-ignore"_s, u"--hidden"_s, u"--no-config"_s} + arguments +
                          QStringList{u"--"_s, u"."_s});
    EXPECT_TRUE(rg.waitForFinished(60'000));
    SearchPlaces places;
    QHash<QString, int> perFile;
    for (const QByteArray& line : rg.readAllStandardOutput().split('\n')) {
        // The empty piece after the last newline gives an empty object, which the type check drops
        // along with ripgrep's begin, end and summary messages.
        const QJsonObject message = QJsonDocument::fromJson(line).object();
        if (message.value(u"type"_s).toString() != u"match"_s)
            continue;
        const QJsonObject data = message.value(u"data"_s).toObject();
        const QString path = data[u"path"_s].toObject()[u"text"_s].toString().mid(2);
        const QByteArray text = data[u"lines"_s].toObject()[u"text"_s].toString().toUtf8();
        for (const QJsonValue submatch : data[u"submatches"_s].toArray()) {
            // The break leaves just this line's matches, but the count stays over the limit, so
            // later lines of the same file add nothing either.
            if (++perFile[path] > CodeSearch::fileLimit)
                break;
            const int start = submatch[u"start"_s].toInt();
            const int end = submatch[u"end"_s].toInt();
            // Submatch columns are byte offsets, so the text before and inside the match is
            // decoded to count UTF-16 units. On the first line of web/app.ts, "é😀" starts at byte
            // 20 and is 6 bytes long; the é in "café" takes 2 bytes but 1 unit, so the place is
            // 19+3.
            const qsizetype location = QString::fromUtf8(text.left(start)).size();
            const qsizetype length = QString::fromUtf8(text.mid(start, end - start)).size();
            places.insert(u"%1:%2:%3+%4"_s.arg(path).arg(data[u"line_number"_s].toInt()).arg(location).arg(length));
        }
    }
    return places;
}

// Every file under `root`, relative to it, in path order.
QStringList SearchFilesUnder(const QString& root)
{
    QStringList paths;
    // Hidden files are listed to match ripgrep's --hidden. The walk has no set order, while the
    // search's limits depend on path order, hence the sort.
    QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(QDir(root).relativeFilePath(walk.next()));
    paths.sort();
    return paths;
}

class CodeSearchTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip or failure here keeps the test body from running, so without ripgrep even the
        // tests of this class that do not start it are left out. Setting the variable turns the
        // skip into a failure.
        if (QStandardPaths::findExecutable(u"rg"_s).isEmpty()) {
            if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
                FAIL() << "ripgrep is not installed";
            GTEST_SKIP() << "ripgrep is not installed";
        }
        write(u"src/main.c"_s, "int foo = 1;\r\nint foobar = foo.bar();\n\tFOO(fooo);\n");
        write(u"src/id.ts"_s, "const id = ids.id;\nvalid(id) // id\n");
        // A lone carriage return does not end a line for ripgrep, so "foo\rfoo" is the second line
        // as a whole, with matches at 0 and 4, and the workspace must number it the same way.
        write(u"web/app.ts"_s, "let café = foo; // é😀 foo\nfoo\rfoo\n");
        write(u"web/node_modules/lib/x.ts"_s, "foo in a package\n");
        write(u"docs/notes.md"_s, QByteArray("# Foo\n") + QByteArray(300, 'x') + " foo.bar " + QByteArray(300, 'y'));
        // 700 matches: only the first 500 are listed.
        write(u"many.txt"_s, QByteArray("foo ").repeated(350) + "\n" + QByteArray("foo ").repeated(350));
        // Not text to the workspace, so never searched.
        write(u"binary.bin"_s, QByteArray("foo\0foo", 7));
        // The first file is exactly maximumTextSize bytes long, with its match in the last three,
        // and is still searched; the second is one byte longer and is left out.
        write(u"big.txt"_s, QByteArray(CheckoutFiles::maximumTextSize - 3, 'a') + "foo");
        write(u"bigger.txt"_s, QByteArray(CheckoutFiles::maximumTextSize - 2, 'a') + "foo");
    }

    void write(const QString& path, const QByteArray& bytes) { m_git.write(m_git.path(path), bytes); }

    std::optional<CodeSearch::Outcome> search(const SearchOptions& options)
    {
        const auto pattern = TextSearch::makePattern(options);
        EXPECT_TRUE(pattern.has_value());
        return CodeSearch::searchFiles(options, {.root = m_git.root(), .paths = SearchFilesUnder(m_git.root())},
                                       *pattern, m_cache);
    }

    GitFixture m_git;
    TextCache m_cache;
    QByteArray m_buffer;
};

TEST_F(CodeSearchTreeTest, FindsWhatRipgrepFindsWithinTheLimits)
{
    struct Case {
        const char* name;
        SearchOptions options;
        QStringList rg;
    };
    // Both sides of a case must mean the same search: -i or -s mirrors matchCase, -F a plain
    // query, and whole words are spelled out as \b(?:id)\b. In src/id.ts that gives 1:6, 1:15, 2:6
    // and 2:13, since "ids" and "valid" hold id as part of a longer word.
    const QList<Case> cases{
        {"literal", {.query = u"foo.bar"_s}, {u"-i"_s, u"-F"_s, u"foo.bar"_s}},
        {"literal_case", {.query = u"foo"_s, .matchCase = true}, {u"-s"_s, u"-F"_s, u"foo"_s}},
        {"regex", {.query = u"\\bfo+\\w*"_s, .regex = true}, {u"-i"_s, u"\\bfo+\\w*"_s}},
        {"whole_word", {.query = u"id"_s, .wholeWord = true}, {u"-i"_s, u"\\b(?:id)\\b"_s}},
        {"non_ascii", {.query = u"é😀"_s}, {u"-i"_s, u"-F"_s, u"é😀"_s}},
        {"globs",
         {.query = u"foo"_s, .include = u"*.ts"_s, .exclude = u"node_modules"_s},
         {u"-i"_s, u"-F"_s, u"-g"_s, u"*.ts"_s, u"-g"_s, u"!node_modules"_s, u"foo"_s}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto outcome = search(each.options);
        ASSERT_TRUE(outcome.has_value());
        SearchPlaces expected = SearchRipgrepPlaces(m_git.root(), each.rg);
        // Only the workspace leaves out files over 4 MiB.
        expected.removeIf([](const QString& place) { return place.startsWith(u"bigger.txt:"_s); });
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(SearchPlacesOf(outcome->results), expected);
        EXPECT_EQ(outcome->matchCount, expected.size());
        // many.txt loses 200 of its 700 matches in the cases that look for foo, yet truncated
        // stays false: it tells of the total limit, not of the limit for one file.
        EXPECT_FALSE(outcome->truncated);
    }
}

TEST_F(CodeSearchTreeTest, StopsAtTheLimitOfAllMatchesInPathOrder)
{
    // Nine files of 600 matches: 500 each from the first nine would pass the
    // total, so the tenth file's place is the stop.
    for (int file = 0; file < 11; ++file)
        write(u"limit/%1.txt"_s.arg(file, 2, 10, QChar(u'0')), QByteArray("zz\n").repeated(600));
    const auto outcome = search({.query = u"zz"_s});
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->truncated);
    // Ten files at the limit for one file make up the total, and an eleventh on disk would be
    // listed if the scan went on.
    EXPECT_EQ(outcome->matchCount, CodeSearch::totalLimit);
    ASSERT_EQ(outcome->results.size(), 10);
    for (qsizetype index = 0; index < 10; ++index)
        EXPECT_EQ(outcome->results[index].path, u"limit/%1.txt"_s.arg(index, 2, 10, QChar(u'0')));
    EXPECT_EQ(outcome->results.last().matches.size(), CodeSearch::fileLimit);
}

TEST_F(CodeSearchTreeTest, AFileIsReadAgainOnlyWhenItsSizeOrTimeChanged)
{
    const QString file = m_git.path(u"src/main.c"_s);
    // A fixed time lets two different contents carry the same modification time.
    const QDateTime written(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const auto stamp = [&] {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(written, QFileDevice::FileModificationTime));
    };
    stamp();
    ASSERT_TRUE(m_cache.readCachedText(file, m_buffer)->contains(u"foobar"_s));
    // Same size and time: the cached text stands.
    write(u"src/main.c"_s, "int zzz = 1;\r\nint zzzzzz = zzz.zzz();\n\tZZZ(zzzz);\n");
    // The new text has as many bytes as the old one, the words being replaced letter for letter,
    // so once the time is set back neither size nor time gives the change away.
    stamp();
    EXPECT_TRUE(m_cache.readCachedText(file, m_buffer)->contains(u"foobar"_s));
    write(u"src/main.c"_s, "changed\n");
    EXPECT_EQ(m_cache.readCachedText(file, m_buffer), u"changed\n"_s);
    EXPECT_EQ(m_cache.readCachedText(m_git.path(u"binary.bin"_s), m_buffer), std::nullopt);
}

// Files a search still finds though their bytes are not their text: read as
// Latin-1, behind a byte-order mark, with CRLF line endings, or holding a
// character that only case folding turns into the query's ASCII.
TEST_F(CodeSearchTreeTest, FindsTextWhoseBytesDifferFromIt)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        SearchOptions options;
        int matches;
    };
    // E9 followed by a space is not valid UTF-8, so that file is read as Latin-1. The bytes C5 BF
    // are a long s, which folds to s, and E2 84 AA the Kelvin sign, which folds to k: looking for
    // the query's ASCII letters in the raw bytes would pass over both files.
    const Case cases[] = {
        {"latin1", "un caf\xE9 cr\xE8me\n", {.query = u"café"_s, .matchCase = true}, 1},
        {"latin1_ignoring_case", "CAF\xC9\n", {.query = u"café"_s}, 1},
        {"byte_order_mark", "\xEF\xBB\xBFneedle\n", {.query = u"needle"_s, .matchCase = true}, 1},
        {"crlf", "a\r\nneedle\r\nneedle", {.query = u"needle"_s, .matchCase = true}, 2},
        {"long_s", "the \xC5\xBFun\n", {.query = u"sun"_s}, 1},
        {"kelvin", "at 300 \xE2\x84\xAA\n", {.query = u"300 k"_s}, 1},
        {"absent", "nothing here\n", {.query = u"needle"_s}, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = u"decoded/%1.txt"_s.arg(QLatin1StringView(each.name));
        write(path, each.bytes);
        const auto pattern = TextSearch::makePattern(each.options);
        ASSERT_TRUE(pattern.has_value());
        const auto outcome =
            CodeSearch::searchFiles(each.options, {.root = m_git.root(), .paths = {path}}, *pattern, m_cache);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->matchCount, each.matches);
    }
}

// The texts kept stay within the cache's budget, and a file whose bytes the
// search turns down is neither decoded nor kept; what is kept is what the
// file held when it was read, while its size and time stand.
TEST_F(CodeSearchTreeTest, TheCacheKeepsTextsOnlyUpToItsBudget)
{
    // Each text is 2000 UTF-16 units, or 4000 bytes, so 200 of them need 800,000 bytes against a
    // budget of 262,144: some must be dropped on the way.
    constexpr qsizetype budget = 256 * 1024;
    TextCache cache(budget);
    QStringList files;
    for (int index = 0; index < 200; ++index) {
        files.append(m_git.path(u"kept/%1.txt"_s.arg(index)));
        write(u"kept/%1.txt"_s.arg(index), QByteArray(2000, 'a' + char(index % 26)));
        ASSERT_EQ(cache.readCachedText(files.last(), m_buffer), QString(2000, QChar(u'a' + index % 26)));
    }
    // More than half the budget is still in use, so making room does not throw out the whole
    // cache.
    EXPECT_GT(cache.bytesKept(), budget / 2);
    EXPECT_LE(cache.bytesKept(), budget);

    const auto stamp = [&] {
        QFile touched(files.first());
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                        QFileDevice::FileModificationTime));
    };
    stamp();
    TextCache choosy(budget);
    EXPECT_EQ(choosy.readCachedText(files.first(), m_buffer, [](QByteArrayView) { return false; }), std::nullopt);
    EXPECT_EQ(choosy.bytesKept(), 0);
    ASSERT_TRUE(choosy.readCachedText(files.first(), m_buffer, [](QByteArrayView) { return true; }));
    EXPECT_GT(choosy.bytesKept(), 0);
    write(u"kept/0.txt"_s, QByteArray(2000, 'z'));
    stamp();
    EXPECT_EQ(choosy.readCachedText(files.first(), m_buffer), QString(2000, u'a'));
}

// A file the cache holds that then cannot be read, or is no file any more,
// gives no text, not the one it held, and leaves nothing kept behind; once
// it is a file again, its new text is read.
TEST_F(CodeSearchTreeTest, AFileThatCannotBeReadAnyMoreGivesNoTextAndIsForgotten)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> replace;
    };
    // Each replacement returns whether it was put in place; for "missing" there is nothing to put.
    // A pipe without a writer would block a plain open for reading, so that case also shows that
    // the cache does not wait on one.
    const Case cases[] = {
        {"link_loop", [](const QString& path) { return OddFiles::linkLoop(path); }},
        {"folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"pipe", [](const QString& path) { return OddFiles::fifo(path); }},
        {"missing", [](const QString&) { return true; }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TextCache cache;
        const QString relative = u"gone/%1.txt"_s.arg(QLatin1StringView(each.name));
        const QString path = m_git.path(relative);
        write(relative, "needle\n");
        ASSERT_EQ(cache.readCachedText(path, m_buffer), u"needle\n"_s);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(each.replace(path));
        EXPECT_EQ(cache.readCachedText(path, m_buffer), std::nullopt);
        EXPECT_EQ(cache.bytesKept(), 0);
        // The way must be free before a plain file is written again. rmdir takes the folder and
        // remove the link or pipe; a call that does not apply just returns false.
        QDir().rmdir(path);
        QFile::remove(path);
        QFile::remove(path + u".other"_s);
        write(relative, "");
        // An empty file is still a file: its text is empty but present, unlike the std::nullopt
        // above.
        EXPECT_EQ(cache.readCachedText(path, m_buffer), QString());
        write(relative, "other\n");
        EXPECT_EQ(cache.readCachedText(path, m_buffer), u"other\n"_s);
    }
}

// Over many more files than there are workers, some slow to match, the
// outcome is still the one a scan in path order gives: every file with
// matches in order, up to the one that reaches the total or the one whose
// matching fails.
TEST_F(CodeSearchTreeTest, JoinsTheFilesInPathOrderUpToWhereTheScanStops)
{
    constexpr int fileCount = 2500;
    constexpr int failing = 1700;
    struct Case {
        const char* name;
        SearchOptions options;
        // What file `index` holds and how many matches it gives.
        std::function<QByteArray(int index)> bytes;
        std::function<int(int index)> matches;
        bool fails;
    };
    // Whether the scan is cut short at the total.
    const auto reachesTotal = [](const Case& each) {
        int total = 0;
        for (int index = 0; index < fileCount; ++index)
            total += each.matches(index);
        return !each.fails && total >= CodeSearch::totalLimit;
    };
    const Case cases[] = {
        {"total_reached",
         {.query = u"zz"_s},
         // A few large files, spread out, slower to read and match.
         [](int index) {
             return QByteArray("zz\n").repeated(index % 7) + QByteArray(index % 97 == 0 ? 200'000 : 0, 'y');
         },
         [](int index) { return index % 7; },
         false},
        {"every_file",
         {.query = u"zz"_s},
         [](int index) { return QByteArray(index % 3 == 0 ? "zz\n" : "yy\n"); },
         [](int index) { return index % 3 == 0 ? 1 : 0; },
         false},
        {"matching_fails",
         {.query = u"(a+)+$"_s, .regex = true},
         [](int index) {
             // The matcher tries the many ways of splitting the 40 letters into groups, the b
             // rules each of them out, and it gives up at its limit. The other files hold up to
             // two short lines that match once each.
             return index == failing ? QByteArray(40, 'a') + "b\n" : QByteArray("a\n").repeated(index % 3);
         },
         [](int index) { return index % 3; },
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QStringList paths;
        for (int index = 0; index < fileCount; ++index) {
            paths.append(u"%1/%2.txt"_s.arg(QLatin1StringView(each.name)).arg(index, 4, 10, QChar(u'0')));
            write(paths.last(), each.bytes(index));
        }
        QList<std::pair<QString, qsizetype>> expected;
        int total = 0;
        for (int index = 0; index < fileCount && total < CodeSearch::totalLimit; ++index) {
            if (each.fails && index == failing)
                break;
            // The last file counted may give just part of its matches. In total_reached, with a
            // total of 5000, files 0 to 1665 give 238 × 21 = 4998, file 1667 gives 1, and file
            // 1668 gives 1 of its 2.
            const int taken = std::min(each.matches(index), CodeSearch::totalLimit - total);
            total += taken;
            if (taken > 0)
                expected.append({paths[index], taken});
        }
        const auto pattern = TextSearch::makePattern(each.options);
        ASSERT_TRUE(pattern.has_value());
        // How the work falls to the workers can differ from run to run, so each case runs three
        // times, with a new cache so that the files are read afresh.
        for (int round = 0; round < 3; ++round) {
            TextCache cache;
            const auto outcome =
                CodeSearch::searchFiles(each.options, {.root = m_git.root(), .paths = paths}, *pattern, cache);
            ASSERT_TRUE(outcome.has_value());
            QList<std::pair<QString, qsizetype>> found;
            for (const SearchFileResult& result : outcome->results)
                found.append({result.path, result.matches.size()});
            EXPECT_EQ(found, expected);
            // Files before the failing one keep their results: a failure comes along with them,
            // not in their place.
            EXPECT_EQ(outcome->failure.has_value(), each.fails);
            EXPECT_EQ(outcome->truncated, reachesTotal(each));
        }
    }
}

class CodeSearchModelTest : public WorkspaceTest {
protected:
    // A search of the workspace's checkout, counting the searches it starts.
    std::unique_ptr<CodeSearch> searchOf(CodeWorkspace& workspace)
    {
        auto search = std::make_unique<CodeSearch>();
        // Wrapping the function that supplies the inputs is what counts the searches. It captures
        // this fixture and is built from parts of the workspace; the tests declare the search
        // after the workspace, so the search is destroyed first.
        search->inputs = [this, inputs = CodeSearch::inputsOf(workspace.repositoryCheckouts(), workspace.checkoutScan(),
                                                              workspace.openTabs())] {
            ++m_started;
            return inputs();
        };
        return search;
    }

    static void searchNow(CodeSearch& search, const SearchOptions& options)
    {
        // After setOptions alone isSearching can still be false, so waiting on it would end at
        // once; run makes the wait cover the search.
        search.setOptions(options);
        search.run();
        EXPECT_TRUE(waitUntil([&] { return !search.isSearching(); }));
    }

    int m_started = 0;
};

// Each change starts its search at once, cancelling the one before, and the
// delay shows the last one's outcome instead of searching again, so the wait
// for typing to pause is not added to the search.
TEST_F(CodeSearchModelTest, ABurstOfChangesShowsOneSearchForTheLastOptions)
{
    // "a" would match three times, "ab" twice and "abc" once, so a count of 1 shows whose outcome
    // it is.
    write(u"notes.txt"_s, "a ab abc\n");
    const auto workspace = openWorkspace();
    const auto search = searchOf(*workspace);
    for (const QString& query : {u"a"_s, u"ab"_s, u"abc"_s})
        search->setOptions({.query = query});
    EXPECT_EQ(m_started, 3);
    EXPECT_FALSE(search->isSearching());
    EXPECT_TRUE(search->results().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return search->matchCount() > 0 && !search->isSearching(); }));
    // Still three: the end of the delay showed the outcome of a search already started and began
    // no fourth one.
    EXPECT_EQ(m_started, 3);
    ASSERT_EQ(search->results().size(), 1);
    EXPECT_EQ(search->results()[0].path, u"notes.txt"_s);
    EXPECT_EQ(search->matchCount(), 1);

    // Emptied, the results go once the options stay put.
    search->setOptions({});
    EXPECT_TRUE(waitUntil([&] { return search->results().isEmpty(); }));
    EXPECT_EQ(search->matchCount(), 0);
    EXPECT_FALSE(search->truncated());
}

TEST_F(CodeSearchModelTest, UnsavedTextIsSearchedInsteadOfTheFile)
{
    const auto workspace = openWorkspace();
    OpenFile* tab = openTab(*workspace, u"src/main.c"_s);
    ASSERT_NE(tab, nullptr);
    const auto search = searchOf(*workspace);
    tab->editor().replaceText(u"int main(void)\n{\n    return unsaved;\n}\n"_s, u"Typing"_s);
    CodeDocument document = tab->document();
    document.isDirty = true;
    tab->setDocument(document);

    searchNow(*search, {.query = u"unsaved"_s});
    ASSERT_EQ(search->results().size(), 1);
    EXPECT_EQ(search->results()[0].matches[0].line, 3);
    searchNow(*search, {.query = u"return 0"_s});
    EXPECT_TRUE(search->results().isEmpty());
}

TEST_F(CodeSearchModelTest, AQueryThatIsNoPatternOrTooSlowShowsWhy)
{
    // The file serves all three queries. "b(" is an unclosed group as a pattern but one plain
    // match as text, and the 40 letters before the b can be split into groups in 2 to the power of
    // 39 ways, none of which reaches the end of the line.
    write(u"slow.txt"_s, QByteArray(40, 'a') + "b(\n");
    const auto workspace = openWorkspace();
    const auto search = searchOf(*workspace);

    searchNow(*search, {.query = u"b("_s, .regex = true});
    EXPECT_EQ(search->problem(), u"That isn't a pattern the search can read."_s);
    EXPECT_TRUE(search->results().isEmpty());
    searchNow(*search, {.query = u"b("_s});
    EXPECT_EQ(search->problem(), std::nullopt);
    EXPECT_EQ(search->matchCount(), 1);

    searchNow(*search, {.query = u"(a+)+$"_s, .regex = true});
    EXPECT_EQ(search->problem(), u"That pattern takes too long to match, so the search stopped."_s);
    EXPECT_TRUE(search->results().isEmpty());
}

TEST_F(CodeSearchModelTest, ANewerSearchDropsTheOlderOnesOutcome)
{
    write(u"slow.txt"_s, QByteArray(30, 'a') + "b\nfoo\n");
    const auto workspace = openWorkspace();
    const auto search = searchOf(*workspace);
    // The first search is quick, the second backtracks for a while: the
    // first one's outcome must never show meanwhile.
    bool showedOlder = false;
    // "foo" matches once, while the slow pattern ends in a problem, so a count of 1 at a change
    // signal can come from the first search alone.
    QObject::connect(search.get(), &CodeSearch::changed, search.get(),
                     [&] { showedOlder = showedOlder || search->matchCount() == 1; });
    search->setOptions({.query = u"foo"_s});
    search->run();
    search->setOptions({.query = u"(a+)+$"_s, .regex = true});
    search->run();
    ASSERT_TRUE(waitUntil([&] { return search->problem().has_value(); }));
    EXPECT_FALSE(showedOlder);
    EXPECT_FALSE(search->isSearching());
}

TEST_F(CodeSearchModelTest, ReplacingOneRowChangesExactlyItsMatch)
{
    write(u"words.txt"_s, "ab ab\nab\rab ab\n");
    const auto workspace = openWorkspace();
    // With no tab open, a replacement cannot land in a tab's text and must reach the file on disk.
    // The loop takes the first tab again each time because close shortens the list.
    while (!workspace->openTabs().tabs().isEmpty())
        workspace->openTabs().close(workspace->openTabs().tabs().first());
    const auto search = searchOf(*workspace);
    search->setReplacement(u"X"_s);
    searchNow(*search, {.query = u"ab"_s});
    ASSERT_EQ(search->matchCount(), 5);

    // The first line has two matches and the second three, because the carriage return does not
    // end it: the fourth is at 3 in "ab\rab ab".
    const SearchMatch fourth = search->results()[0].matches[3];
    ASSERT_EQ(fourth.line, 2);
    search->replace(workspace->replaceRuns(), u"words.txt"_s, fourth);
    ASSERT_TRUE(waitUntil([&] { return read(u"words.txt"_s) != "ab ab\nab\rab ab\n"; }));
    EXPECT_EQ(read(u"words.txt"_s), "ab ab\nab\rX ab\n");
    // The replacement leads to a new search by itself. Waiting for it matters: X is shorter than
    // ab, so the last match has moved from 6 to 5 and the old ranges no longer fit.
    ASSERT_TRUE(waitUntil([&] { return search->matchCount() == 4 && !search->isSearching(); }));

    search->replaceAll(workspace->replaceRuns());
    ASSERT_TRUE(waitUntil([&] { return search->matchCount() == 0 && !search->isSearching(); }));
    EXPECT_EQ(read(u"words.txt"_s), "X X\nX\rX X\n");
}

} // namespace
