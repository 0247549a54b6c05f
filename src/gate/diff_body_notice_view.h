#pragma once

#include "gate/diff_body_notice.h"

#include <QWidget>

class StyledLabel;

// The diff body's notice: why a file's diff is not shown, and that marking it
// read takes the reader's word.
class DiffBodyNoticeView : public QWidget {
    Q_OBJECT
public:
    explicit DiffBodyNoticeView(QWidget* parent = nullptr);

    void setNotice(const DiffBodyNotice& notice);
    QString title() const;
    QString body() const;

private:
    StyledLabel* m_title;
    StyledLabel* m_body;
};
