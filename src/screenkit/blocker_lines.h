#pragma once

#include "model/upgrade_blocker.h"
#include "ui/kit_widget.h"

#include <QList>

// One sentence per blocker of an upgrade, each wrapped to the width it gets and
// never cut.
class BlockerLines : public KitWidget {
    Q_OBJECT
public:
    BlockerLines(QList<UpgradeBlocker> blockers, QString packageName, QWidget* parent = nullptr);

    QStringList sentences() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UpgradeBlocker> m_blockers;
    QString m_packageName;
};
