#include "lsp/language_server.h"

#include "lsp_test_support.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The reference server of tests/lsp/text_echo_server.mjs, taking incremental
// changes (2) or whole texts (1) as the parameter says, with one document open.
class EchoServer : public testing::TestWithParam<int> {
protected:
    void launch(const QString& text)
    {
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        const QString peers = QStringLiteral(TAVRIN_TEST_PEERS);
        if (node.isEmpty() || !QFileInfo::exists(peers + u"/vscode-languageserver-textdocument"_s))
            GTEST_SKIP() << "node or the protocol's node libraries are not installed in " << TAVRIN_TEST_PEERS;
        server = std::make_unique<LanguageServer>(
            u"echo"_s, JSON(), QUrl::fromLocalFile(folder.path()),
            std::make_unique<ProcessTransport>(
                node, QStringList{QStringLiteral(TEXT_ECHO_SERVER_SCRIPT), peers, QString::number(GetParam())},
                folder.path(), inheritedEnvironment()),
            JSON());
        server->start();
        ASSERT_TRUE(
            waitUntil([&] { return server->state().phase != LanguageServer::Phase::starting; }, realServerWait));
        ASSERT_EQ(server->state().phase, LanguageServer::Phase::running) << server->state().reason->toStdString();
        ASSERT_EQ(server->syncKind(), GetParam());
        server->open(url, u"plaintext"_s, text);
    }

    void TearDown() override
    {
        if (server)
            shutDown(*server);
    }

    // The text the server holds now.
    QString serversCopy()
    {
        const std::optional<QString> echoed =
            answerOf<std::optional<QString>>([&](auto done) { return server->hover(url, 0, done); });
        const auto parsed = JSON::parse(echoed.value_or(QString()).toUtf8());
        const QString* text = parsed ? parsed->string() : nullptr;
        return text ? *text : u"(no copy)"_s;
    }

    QTemporaryDir folder;
    QUrl url = QUrl::fromLocalFile(folder.filePath(u"notes.txt"_s));
    std::unique_ptr<LanguageServer> server;
};

// The edits an editor makes around carriage returns, sent one by one as
// changes, told by the editor or found by comparing texts: after each the
// server's copy is the editor's text. The editor ends lines only at line
// feeds, so a carriage return is a character it can type after, delete or
// join to a line feed; the server counts a carriage return and a line feed as
// one line end, and a lone one as another.
TEST_P(EchoServer, ChangesKeepTheServersCopyEqualToTheEditorsText)
{
    // A file with "\r\r\n" once loaded: its "\r\n" is now a carriage return
    // the editor shows at the end of its line, and the line feed after it.
    QString text = u"int one;\r\ntwo😀\rthree\n"_s;
    launch(text);
    if (IsSkipped() || HasFatalFailure())
        return;

    const auto at = [&](const QString& needle, qsizetype skip) { return offsetIn(text, needle, skip); };
    const ReplayedEdit steps[] = {
        {"typing between a carriage return and its line feed", [&] { return TextRange{at(u"\r\n"_s, 1), 0}; },
         u"x"_s},
        {"deleting what was typed there", [&] { return TextRange{at(u"\rx\n"_s, 1), 1}; }, u""_s},
        {"an emoji typed there", [&] { return TextRange{at(u"\r\n"_s, 1), 0}; }, u"😀"_s},
        {"deleting the emoji", [&] { return TextRange{at(u"\r😀\n"_s, 1), 2}; }, u""_s},
        {"deleting the line feed of a CRLF", [&] { return TextRange{at(u"\r\n"_s, 1), 1}; }, u""_s},
        {"Enter after a lone carriage return", [&] { return TextRange{at(u"one;\r"_s, 5), 0}; }, u"\n"_s},
        {"deleting the carriage return of a CRLF", [&] { return TextRange{at(u"\r\n"_s, 0), 1}; }, u""_s},
        {"a carriage return typed before a line feed", [&] { return TextRange{at(u"one;\n"_s, 4), 0}; }, u"\r"_s},
        {"Enter with an indent after the emoji's lone carriage return",
         [&] { return TextRange{at(u"😀\r"_s, 3), 0}; }, u"\n    "_s},
        {"a word replaced across a CRLF", [&] { return TextRange{at(u";\r\n"_s, 0), 4}; }, u" = 1;"_s},
        {"a lone carriage return at the end, then a letter", [&] { return TextRange{text.size(), 0}; }, u"\r"_s},
        {"the letter", [&] { return TextRange{text.size(), 0}; }, u"z"_s},
        {"the line feed between them", [&] { return TextRange{text.size() - 1, 0}; }, u"\n"_s},
    };
    // The editor tells its change; a text set whole is compared instead. The
    // steps take turns, so both kinds follow each other.
    bool tells = true;
    for (const auto& step : steps) {
        const TextRange range = step.range();
        text.replace(range.location, range.length, step.replacement);
        server->change(url, text, tells ? std::optional(TextChange{range, step.replacement}) : std::nullopt);
        tells = !tells;
        // Once the copies part, every later step would fail as well.
        ASSERT_EQ(serversCopy().toStdString(), text.toStdString()) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(SyncKinds, EchoServer, testing::Values(2, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? "Incremental" : "WholeTexts";
                         });

} // namespace
