#pragma once

#include "ui/kit_widget.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

// The pages of a PDF one under another, each as wide as the room allows up to
// its natural size. A page is rendered when it first shows, one at a time on
// the pool, at the widget's device pixel ratio; until then it is a blank
// sheet. The widget is as tall as its pages, for a scroll view to hold.
class PdfPages : public KitWidget {
    Q_OBJECT

public:
    PdfPages(std::shared_ptr<Poppler::Document> document, QWidget* parent = nullptr);

    int pageCount() const { return int(m_sizes.size()); }
    // Where page `index` is drawn at the current width.
    QRect pageRect(int index) const;
    // The page's last rendering, if any, at the width it was made for.
    std::optional<QImage> rendering(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The size a page is rendered at for its place, in device pixels.
    QSize deviceSize(int index) const;
    void want(int index);
    void renderNext();

    std::shared_ptr<Poppler::Document> m_document;
    // Page sizes in points, read once here so the pool alone touches the
    // document afterwards.
    QList<QSizeF> m_sizes;
    struct Rendered {
        // The device size it was made for.
        QSize size;
        QImage image;
    };
    QHash<int, Rendered> m_rendered;
    QList<int> m_wanted;
    bool m_rendering = false;
};
