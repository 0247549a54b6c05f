#pragma once

#include "code/workspace/outside_change.h"
#include "ui/strip_frame.h"

#include <QDateTime>
#include <QTimer>

class CodeWorkspace;
class ColourDot;
class StyledLabel;

// The strip between a file's header and its text while a change made on disk
// under unsaved edits waits, is waited for or was merged: what happened, and
// the choices that fit. The choices are the workspace's and act on its
// selected tab. While it waits, it counts the seconds since the file last
// changed, once a second.
class OutsideChangeBanner : public StripFrame {
    Q_OBJECT
public:
    OutsideChangeBanner(CodeWorkspace& workspace, const OutsideChange& outside, QWidget* parent = nullptr);

    // The record to show, newer than the last; the choices are made again only
    // when its stage differs.
    void setOutside(const OutsideChange& outside);
    const OutsideChange& outside() const { return m_outside; }

    // The message for a stage; `seconds` counts only while waiting.
    static QString text(const OutsideChange::Stage& stage, OutsideChange::Source source, qint64 seconds);
    // Whole seconds from `changedAt` to `now`, never below 0.
    static qint64 secondsSince(const QDateTime& changedAt, const QDateTime& now);

    QString message() const;
    // Waiting, shown, it counts.
    bool isCounting() const { return m_count.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void makeButtons();
    void refresh();

    CodeWorkspace& m_workspace;
    OutsideChange m_outside;
    ColourDot* m_dot;
    StyledLabel* m_message;
    QList<QWidget*> m_buttons;
    QTimer m_count;
};
