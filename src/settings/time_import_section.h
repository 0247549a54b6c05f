#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ModelContext;
class QuietButton;
class StyledLabel;

// Brings Tavrin Time's log onto the bench: the user picks its data.json and
// the section says what came across, or why the file could not be read.
class TimeImportSection : public QWidget {
    Q_OBJECT
public:
    // Asks the user for the file; nothing when cancelled.
    using Chooser = std::function<std::optional<QString>(QWidget* parent)>;

    explicit TimeImportSection(ModelContext& context, Chooser choose = {}, QWidget* parent = nullptr);

    QuietButton& chooseButton() const { return *m_choose; }
    StyledLabel& result() const { return *m_result; }
    StyledLabel& failure() const { return *m_failure; }

private:
    void choose();

    ModelContext& m_context;
    Chooser m_chooser;
    QuietButton* m_choose;
    StyledLabel* m_result;
    StyledLabel* m_failure;
};
