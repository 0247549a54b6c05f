#pragma once

#include "code/workspace/coding_agent.h"
#include "code/workspace/line_selection.h"
#include "ui/kit_widget.h"

#include <QString>

#include <optional>

class GlyphButton;
class MentionChip;
class StyledLabel;

// The agent pane's strip under its bar: whether Claude Code is told which
// file is open in the editor (an eye that switches it), which file that is
// with its selected lines, and the "@" key that types a mention of the file
// into the agent's prompt. It shows what the pane tells it and passes the
// clicks on.
class AgentShareStrip : public KitWidget {
    Q_OBJECT

public:
    struct Shown {
        CodingAgent agent = CodingAgent::claude;
        // The open file's context goes to Claude Code.
        bool sharing = false;
        // The code section shows another checkout than the pane's.
        bool otherCheckout = false;
        // The open file, as the checkout names it, when it is readable.
        std::optional<QString> file;
        std::optional<LineSelection> selection;
        // What the "@" key types; none leaves the key out.
        std::optional<QString> mention;
    };

    explicit AgentShareStrip(QWidget* parent = nullptr);

    void setShown(const Shown& shown);

    GlyphButton& sharingButton() const { return *m_sharing; }
    MentionChip& mentionButton() const { return *m_mention; }
    // What the strip says in the file's place: the plain line, or the file
    // with its selected lines.
    QString text() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void sharingToggled();
    void mentionAsked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlyphButton* m_sharing;
    StyledLabel* m_plain;
    QWidget* m_file;
    StyledLabel* m_folder;
    StyledLabel* m_name;
    StyledLabel* m_lines;
    MentionChip* m_mention;
};
