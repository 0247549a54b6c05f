#pragma once

#include "model/provider.h"
#include "ui/segmented_control.h"

// The forge tabs of the connect modal: GITHUB and GITLAB on a sunk track, the
// one in front on a card. A click reports the tab; the modal sets the front.
class ProviderTabs : public SegmentedControl {
    Q_OBJECT
public:
    explicit ProviderTabs(QWidget* parent = nullptr);

    Provider front() const { return m_front; }
    void setFront(Provider provider);

Q_SIGNALS:
    void chosen(Provider provider);

protected:
    int segmentCount() const override { return 2; }
    QSizeF segmentSize(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    Provider m_front = Provider::github;
};
