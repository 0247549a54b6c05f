#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ModelContext;
class QuietButton;
class StyledLabel;

// Removes the projects the bench was seeded with, as long as the user has not
// made them their own (pointed one at a repository, read a change on it),
// after asking. Says how many went.
class SampleProjectsSection : public QWidget {
    Q_OBJECT
public:
    // Asks whether to remove `count` sample projects; true removes them.
    using Confirm = std::function<bool(QWidget* parent, qsizetype count)>;

    explicit SampleProjectsSection(ModelContext& context, Confirm confirm = {}, QWidget* parent = nullptr);

    QuietButton& removeButton() const { return *m_remove; }
    StyledLabel& text() const { return *m_text; }

private:
    void refresh();
    void remove();

    ModelContext& m_context;
    Confirm m_confirm;
    StyledLabel* m_text;
    QuietButton* m_remove;
    // How many the last removal took, shown while the section lives.
    std::optional<qsizetype> m_removed;
};
