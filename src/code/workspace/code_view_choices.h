#pragma once

#include <QObject>

class CodeLayout;

// The code view's choices that are not kept between launches: the sidebar's
// panel, the search field's requests for the focus, and rendered markdown.
class CodeViewChoices : public QObject {
    Q_OBJECT

public:
    // `layout` outlives the choices.
    explicit CodeViewChoices(CodeLayout& layout, QObject* parent = nullptr);

    // The panels of the code section's sidebar; every workspace starts on
    // `files`.
    enum class SidebarMode { files, search, git, pulls, log };
    SidebarMode sidebarMode() const { return m_sidebarMode; }
    void setSidebarMode(SidebarMode mode);
    // Goes up by one at every request for the search field to take the
    // keyboard focus.
    int searchFocus() const { return m_searchFocus; }
    // Shows the sidebar (storing that choice) on its search panel and asks the
    // search field for the keyboard focus.
    void focusSearch();

    // Markdown files show rendered rather than as text; for every markdown
    // file alike.
    bool rendersMarkdown() const { return m_rendersMarkdown; }
    void setRendersMarkdown(bool renders);

Q_SIGNALS:
    // `sidebarMode` or `searchFocus` changed.
    void sidebarChanged();
    void rendersMarkdownChanged();

private:
    CodeLayout& m_layout;
    SidebarMode m_sidebarMode = SidebarMode::files;
    int m_searchFocus = 0;
    bool m_rendersMarkdown = false;
};
