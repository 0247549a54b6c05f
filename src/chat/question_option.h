#pragma once

#include "ui/kit_button.h"

#include <optional>

// One choice on the card of the agent's questions: a round mark for a
// question of one answer, a square one for several, the label and its line
// of explanation, on a rounded ground that is lighter while it is picked.
class QuestionOption : public KitButton {
    Q_OBJECT

public:
    enum class Mark { round, square };

    QuestionOption(QString label, std::optional<QString> description, Mark mark, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool isPicked() const { return m_picked; }
    void setPicked(bool picked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the texts have beside the mark in a row `width` wide.
    double textWidth(int width) const;
    QRectF descriptionRect(int width) const;

    QString m_label;
    std::optional<QString> m_description;
    Mark m_mark;
    bool m_picked = false;
};
