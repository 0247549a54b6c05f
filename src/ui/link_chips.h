#pragma once

#include "ui/kit_widget.h"

#include <QList>
#include <QUrl>

#include <functional>

// A row of small chips, one per web link (the first six), each naming the
// link's host and opening the link when clicked. With no links the row takes
// no room.
class LinkChips : public KitWidget {
    Q_OBJECT
public:
    static constexpr int maximumChips = 6;

    explicit LinkChips(QWidget* parent = nullptr);

    QList<QUrl> urls() const { return m_urls; }
    void setUrls(const QList<QUrl>& urls);
    // How a chip opens its link; the desktop's handler unless set.
    void setOpenUrl(std::function<void(const QUrl&)> open);

    // A chip's text: the host, percent-encoded, or the whole address when the
    // link has no host.
    static QString chipLabel(const QUrl& url);

private:
    QList<QUrl> m_urls;
    QList<QWidget*> m_chips;
    std::function<void(const QUrl&)> m_open;
};
