#pragma once

#include "ui/kit_widget.h"

#include <QString>

#include <functional>
#include <optional>

class CopyButton;
class CommandSegment;
class QLabel;
class QScrollArea;

// A command line in a dark rounded box, in monospaced teal, with an optional
// step number before it and, at its right end, a button that types it into a
// terminal in the repository's checkout (when the block knows the repository
// and is given a way to do that) and a button that copies it.
class CommandBlock : public KitWidget {
    Q_OBJECT
public:
    // What the terminal button asks for: the repository's owner/name path and
    // the command, to be typed into a new terminal there and not run.
    using OpenInTerminal = std::function<void(const QString& remotePath, const QString& command)>;

    struct Options {
        std::optional<qint64> index;
        bool compact = false;
        // A repository key ("github:acme/web") or an owner/name path.
        std::optional<QString> repo;
        OpenInTerminal openInTerminal;
    };

    CommandBlock(QString text, Options options, QWidget* parent = nullptr);

    // The owner/name path in a repository key: what follows the first ":",
    // when it holds a "/"; "github:acme" or "" has none.
    static std::optional<QString> remotePath(const QString& repo);

    QString text() const { return m_text; }
    CopyButton* copyButton() const { return m_copy; }
    // None when the block shows no terminal button.
    CommandSegment* terminalButton() const { return m_terminal; }

    // Under a modal the command cannot be selected.
    void setUnderModal(bool underModal);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();

    QString m_text;
    Options m_options;
    QLabel* m_index = nullptr;
    QLabel* m_command = nullptr;
    QScrollArea* m_scroll = nullptr;
    CommandSegment* m_terminal = nullptr;
    CopyButton* m_copy = nullptr;
    QWidget* m_outline = nullptr;
};
