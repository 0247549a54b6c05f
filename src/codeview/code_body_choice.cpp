#include "codeview/code_body_choice.h"

#include "code/workspace/code_workspace.h"
#include "text/syntax_language.h"

#include <QFileInfo>

namespace {

CodeBodyChoice note(const QString& text)
{
    return {CodeBodyChoice::Kind::note, text};
}

// A file the editor refused: previewed when it is there to be looked at.
CodeBodyChoice refused(const CodeWorkspace& workspace, const CodeDocument& document)
{
    const QString& message = *document.unreadable;
    // Text on disk means the refusal is the base's; a file over the size
    // limit is never read whole, not even to preview it.
    if (!workspace.checkout() || document.disk || message.contains(QStringLiteral("MB")))
        return note(message);
    const QString file = *workspace.checkout() + u'/' + document.path;
    if (!QFileInfo::exists(file))
        return note(message);
    return {CodeBodyChoice::Kind::preview, file};
}

} // namespace

CodeBodyChoice CodeBodyChoice::of(const CodeWorkspace& workspace)
{
    const OpenFile* tab = workspace.openTabs().selectedTab();
    if (!tab) {
        const std::optional<TreeScan>& scan = workspace.checkoutScan().scan();
        if (!scan)
            return {};
        if (!workspace.checkoutScan().changedFiles().isEmpty())
            return note(QStringLiteral("Choose a file."));
        return note(QStringLiteral("Nothing to read \u2014 nothing has changed since the ") + scan->baseLabel +
                    u'.');
    }
    const CodeDocument& document = tab->document();
    if (document.unreadable)
        return refused(workspace, document);
    const std::optional<SyntaxLanguage> language = SyntaxLanguage::forPath(document.path);
    if (workspace.rendersMarkdown() && language && language->isMarkdown)
        // The editor's text, so edits not saved yet show rendered too.
        return {Kind::markdown, tab->editor().text().value_or(document.disk.value_or(QString()))};
    return {Kind::editor, {}};
}

void CodeBodyChoice::focusEditor(CodeWorkspace& workspace)
{
    if (OpenFile* tab = workspace.openTabs().selectedTab(); tab && of(workspace).kind == Kind::editor)
        tab->editor().focus();
}
