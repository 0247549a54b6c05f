#include "lsp/language_server.h"

#include "lsp_test_support.h"
#include "support/folder_file.h"
#include "text/tools.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A small C++ project with its compile_commands.json in a temporary folder.
class ClangdProject {
public:
    ClangdProject()
    {
        write(u"shapes.h"_s, u"#pragma once\nstruct Square {\n    int side;\n};\n"_s);
        write(u"main.cpp"_s, mainText);
        const QString entry = u"[{\"directory\": \"%1\", \"file\": \"%1/main.cpp\", "
                              u"\"arguments\": [\"clang++\", \"-std=c++17\", \"-c\", \"main.cpp\"]}]"_s.arg(root());
        write(u"compile_commands.json"_s, entry);
    }

    QString root() const { return QFileInfo(m_folder.path()).canonicalFilePath(); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(root() + u'/' + name); }

    // An emoji in a comment before the error keeps its column honest: it
    // counts two UTF-16 units.
    static inline const QString mainText = u"#include \"shapes.h\"\n"
                                           u"\n"
                                           u"int area(const Square& s) { return s.side * s.side; }\n"
                                           u"\n"
                                           u"int main() {\n"
                                           u"    Square sq{3};\n"
                                           u"    /*😀*/ undefined_call();\n"
                                           u"    return area(sq);\n"
                                           u"}\n"_s;

private:
    void write(const QString& name, const QString& text) const
    {
        writeInFolder(root(), name, text.toUtf8());
    }

    QTemporaryDir m_folder;
};

class Clangd : public testing::Test {
protected:
    void SetUp() override
    {
        // Found the way the app finds its tools, wherever it is installed.
        const std::optional<QString> clangd = Tools::locate(u"clangd"_s, QDateTime::currentDateTimeUtc());
        if (!clangd)
            GTEST_SKIP() << "clangd isn't on the PATH or in the usual folders";
        server = std::make_unique<LanguageServer>(
            u"clangd"_s, JSON(), QUrl::fromLocalFile(project.root()),
            std::make_unique<ProcessTransport>(*clangd, QStringList{u"--background-index=false"_s, u"--log=error"_s},
                                               project.root(), inheritedEnvironment()),
            JSON());
        server->onDiagnostics = [this](const QUrl& url, const LanguageServer::Issues& issues) {
            if (url == project.url(u"main.cpp"_s))
                latest = issues.kept;
        };
        server->start();
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, realServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running) << server->state().reason->toStdString();
        server->open(project.url(u"main.cpp"_s), u"cpp"_s, ClangdProject::mainText);
        // Until clangd has parsed the file it completes only from the file's
        // words; its first findings say the parse is there.
        ASSERT_TRUE(waitUntil([&] { return latest.has_value(); }, realServerWait));
    }

    void TearDown() override
    {
        if (!server)
            return;
        shutDown(*server);
    }

    template <typename T> T ask(const std::function<LSPRequest(LanguageServer::Callback<T>)>& request)
    {
        return answerOf(request);
    }

    qsizetype offsetOf(const QString& needle, qsizetype skip = 0) const
    {
        return ClangdProject::mainText.indexOf(needle) + skip;
    }

    ClangdProject project;
    std::unique_ptr<LanguageServer> server;
    std::optional<QList<SyntaxIssue>> latest;
};

TEST_F(Clangd, ReportsErrorsOnTheirLinesAndClearsThemAfterAnIncrementalFix)
{
    EXPECT_EQ(server->syncKind(), 2);
    ASSERT_TRUE(waitUntil([&] { return latest && !latest->isEmpty(); }, realServerWait));
    ASSERT_EQ(latest->size(), 1);
    const SyntaxIssue& issue = latest->first();
    EXPECT_EQ(issue.line, 7);
    // "    /*😀*/ " is 11 UTF-16 units.
    EXPECT_EQ(issue.column, 12);
    EXPECT_EQ(issue.severity, SyntaxIssue::Severity::error);
    EXPECT_TRUE(issue.message.contains(u"undefined_call"_s)) << issue.message.toStdString();

    QString fixed = ClangdProject::mainText;
    fixed.replace(u"undefined_call()"_s, u"area(sq)"_s);
    server->change(project.url(u"main.cpp"_s), fixed);
    EXPECT_EQ(server->document(project.url(u"main.cpp"_s))->version, 2);
    EXPECT_TRUE(waitUntil([&] { return latest && latest->isEmpty(); }, realServerWait));
}

TEST_F(Clangd, AnswersTheEditorsQuestions)
{
    const QUrl main = project.url(u"main.cpp"_s);
    // Completion after "sq." on a line that is edited in place first.
    QString typed = ClangdProject::mainText;
    typed.replace(u"return area(sq);"_s, u"return sq."_s);
    server->change(main, typed);
    const auto completion = ask<CompletionItem::List>(
        [&](auto done) { return server->completion(main, typed.indexOf(u"sq."_s) + 3, u"."_s, done); });
    const bool offersSide = std::ranges::any_of(
        completion.items, [](const CompletionItem& item) { return item.label.trimmed() == u"side"_s; });
    EXPECT_TRUE(offersSide);
    latest.reset();
    // Hover and definition wait on clangd's parse of the text as it is now,
    // which its findings about the call to nothing show. The text differs from
    // the first by a closing comment: clangd builds nothing, and so reports
    // nothing, for text it already built, and on a busy machine it may never
    // have built the completion's text in between.
    server->change(main, ClangdProject::mainText + u"// again\n"_s);
    ASSERT_TRUE(waitUntil(
        [&] {
            return latest && latest->size() == 1 && latest->first().message.contains(u"undefined_call"_s);
        },
        realServerWait));

    const auto hover =
        ask<std::optional<QString>>([&](auto done) { return server->hover(main, offsetOf(u"area(sq)"_s, 1), done); });
    ASSERT_TRUE(hover.has_value());
    EXPECT_TRUE(hover->contains(u"area"_s)) << hover->toStdString();

    const auto definition =
        ask<QList<LSPLocation>>([&](auto done) { return server->definition(main, offsetOf(u"Square sq"_s, 2), done); });
    ASSERT_EQ(definition.size(), 1);
    EXPECT_EQ(definition[0].url, project.url(u"shapes.h"_s));
    EXPECT_EQ(definition[0].range.start.line, 1);

    const QList<SymbolOutline::Symbol> symbols =
        ask<SymbolOutline::Listed>([&](auto done) { return server->documentSymbols(main, done); }).kept;
    QStringList names;
    for (const auto& symbol : symbols)
        names.append(symbol.name);
    EXPECT_EQ(names, (QStringList{u"area"_s, u"main"_s}));
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols[0].line, 3);
    EXPECT_EQ(symbols[0].kind, SyntaxKind::function);
    EXPECT_EQ(symbols[0].range, (TextRange{4, 4}));
    EXPECT_EQ(symbols[1].line, 5);
}

} // namespace
