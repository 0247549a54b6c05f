#pragma once

#include "screenkit/address_opener.h"
#include "text/chat_markdown.h"
#include "ui/gs_font.h"
#include "ui/kit_widget.h"

#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QuietScroll;

// A markdown file read rendered: its blocks drawn with the kit's faces and
// colours in one column of reading width, in a quiet scroll on the panel
// ground. Its text can be selected and copied; nothing in it is edited, and
// nothing it names is loaded. A click on a link opens a web address in the
// browser and asks first for any other.
class MarkdownView : public KitWidget {
    Q_OBJECT

public:
    // The widest the column grows, at text scale 1.
    static constexpr double readingWidth = 760;

    explicit MarkdownView(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const std::vector<ChatMarkdown::Block>& blocks() const { return m_blocks; }

    // How links are opened; the desktop's, after a question, unless set.
    void setOpener(AddressOpener opener);

    QuietScroll& scroll() const { return *m_scroll; }
    // The column of blocks, one widget per block in order.
    QWidget& column() const { return *m_column; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addBlocks(QBoxLayout& into, const std::vector<ChatMarkdown::Block>& blocks, QWidget* parent);
    QWidget* blockWidget(const ChatMarkdown::Block& block, QWidget* parent);
    QWidget* listWidget(const QList<ChatMarkdown::ListItem>& items, QWidget* parent);
    QWidget* tableWidget(const ChatMarkdown::Table& table, QWidget* parent);
    // One text of inline markdown, selectable, its links followed here.
    QLabel* inlineLabel(const QString& markdown, const GSFont& font, const QColor& colour, QWidget* parent);
    void follow(const QString& link);

    QString m_text;
    std::vector<ChatMarkdown::Block> m_blocks;
    AddressOpener m_opener;
    QuietScroll* m_scroll;
    QWidget* m_content;
    QWidget* m_column = nullptr;
    std::optional<Look> m_builtLook;
};
