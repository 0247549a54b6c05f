#pragma once

#include "gate/gate_file.h"
#include "ui/kit_button.h"

#include <QColor>
#include <QString>

#include <optional>

// One entry of the gate's file list: whether the file is read, its short
// path, its line counts and, when its diff cannot be shown, why. A click
// selects the file.
class FileRow : public KitButton {
    Q_OBJECT
public:
    struct State {
        GateFile file;
        // Its key is among the reads at the current head.
        bool isRead = false;
        // Its key names content and was read at an earlier head.
        bool wasReadBefore = false;
        // The short form of the head the read was carried from.
        std::optional<QString> priorHead;
        // It is the file the diff column shows.
        bool isActive = false;
        friend bool operator==(const State&, const State&) = default;
    };

    explicit FileRow(State state, QWidget* parent = nullptr);

    const State& state() const { return m_state; }
    // "✓" for a file read now or before, else "·".
    QString readMark() const;
    QColor readMarkColor() const;
    // Why a read counts that was made at an earlier head; empty otherwise.
    QString readMarkTooltip() const;
    // "TOO LARGE", "BINARY" or "NO DIFF" when the diff cannot be shown, else
    // empty.
    static QString tag(const GateFile& file);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
};
