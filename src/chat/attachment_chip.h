#pragma once

#include "ui/kit_widget.h"

class GlyphButton;
class StyledLabel;

// One file going with the chat's message: its name, cut in the middle when
// long, and a button that takes it off; its full path as the help text.
class AttachmentChip : public KitWidget {
    Q_OBJECT

public:
    explicit AttachmentChip(const QString& path, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    GlyphButton& removeButton() const { return *m_remove; }

Q_SIGNALS:
    void removeAsked(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    StyledLabel* m_name;
    GlyphButton* m_remove;
};
