#pragma once

#include "ui/kit_widget.h"

#include <QList>

// A row of thin bars, one per file, the read ones in the accent colour,
// sharing the width between them.
class ReadPips : public KitWidget {
    Q_OBJECT
public:
    explicit ReadPips(QWidget* parent = nullptr);

    void setPips(const QList<bool>& pips);
    const QList<bool>& pips() const { return m_pips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<bool> m_pips;
};
