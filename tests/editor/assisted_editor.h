#pragma once

#include "code/assist/language_assist.h"
#include "editor_fixture.h"
#include "lsp/language_server_spec.h"
#include "lsp/lsp_test_support.h"

#include <memory>

// An editor on screen with the language help of one document of a real
// server: every edit reaches the server the way the workspace sends it, and a
// definition in the same document is revealed through the handle.
struct AssistedEditor : ShownEditor {
    using ShownEditor::ShownEditor;

    QList<LSPLocation> opened;
    QList<QUrl> links;

    // Shows `contents` as the file `name` and asks `server` about it at `url`.
    void attach(LanguageServer& server, const QUrl& url, const QString& name, const QString& contents)
    {
        load(QString(), contents, SyntaxLanguage::forPath(name));
        // Servers the catalog does not list, such as clangd, get the plain
        // word rules.
        const auto match = LanguageServerSpec::matching(name);
        proxy.assist = std::make_unique<LanguageAssist>(
            match ? *match->spec : LanguageServerSpec(),
            [&server, url]() -> std::optional<LanguageAssist::Target> {
                return LanguageAssist::Target{&server, url};
            },
            [this, url](const LSPLocation& location) {
                opened.append(location);
                if (location.url == url)
                    proxy.reveal(location.place.line, location.place.columns);
            });
        slot.setOpenLink([this](const QUrl& link) { links.append(link); });
        proxy.onEdit = [this, &server, url](const std::optional<TextChange>& change) {
            ++edits;
            server.change(url, view().text(), change);
        };
        text().setFocus();
    }

    const EditorBuffer::Selection& selection() const { return text().buffer().selection(); }
    // The point of the viewport over the middle of the character at `offset`.
    QPoint pointAt(qsizetype offset) const
    {
        const QPointF origin = text().scrollOrigin();
        const double x = (text().xOfOffset(offset) + text().xOfOffset(offset + 1)) / 2;
        const double y =
            view().textView().blocks().blockTop(text().buffer().blockAt(offset)) + view().style().lineHeight / 2;
        return (QPointF(x, y) - origin).toPoint();
    }
    // Puts the caret at the end of the text.
    void caretAtEnd() const { caret(view().text().size()); }
};

// A scripted server beside an editor: `show` opens a document on it and
// gives the editor that document's help.
struct ScriptedServer {
    FakeServer fake;
    LanguageServer server{QStringLiteral("fake"), JSON(), QUrl::fromLocalFile(fake.folder()), fake.transport(), JSON()};
    QUrl url = QUrl::fromLocalFile(fake.folder() + QStringLiteral("/main.ts"));

    explicit ScriptedServer(const QByteArray& script) : fake(script)
    {
        server.start();
        EXPECT_TRUE(waitUntil([&] { return server.state().phase == LanguageServer::Phase::running; }));
    }
    ~ScriptedServer() { shutDown(server); }

    void show(AssistedEditor& editor, const QString& text)
    {
        server.open(url, QStringLiteral("typescript"), text);
        editor.attach(server, url, QStringLiteral("main.ts"), text);
    }
    // The requests of `method` the server received, as many as `count` once
    // they have all arrived.
    QList<JSON> received(const QString& method, qsizetype count) const
    {
        QList<JSON> asked;
        waitUntil([&] { return (asked = fake.received(method)).size() >= count; });
        return asked;
    }
};
