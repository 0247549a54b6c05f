#pragma once

#include "text/syntax_issue.h"
#include "ui/kit_button.h"

// The header's count of a file's problems: a 6-point dot and the summary in
// red when one is an error, else amber; a click steps to the next problem.
class IssueStatusButton : public KitButton {
    Q_OBJECT

public:
    explicit IssueStatusButton(QWidget* parent = nullptr);

    void setIssues(const QList<SyntaxIssue>& issues, bool fromServer);
    const QString& summary() const { return m_summary; }
    bool hasError() const { return m_hasError; }
    QColor colour() const;
    // The first eight issues, one a line, and how to step through them.
    static QString tooltip(const QList<SyntaxIssue>& issues);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_summary;
    bool m_hasError = false;
};
