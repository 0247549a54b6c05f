#pragma once

#include "ui/kit_widget.h"

#include <QImage>

#include <optional>

class PdfPages;
class QuietScroll;
class StyledLabel;

// A look at a file that cannot be edited here: a picture shown whole, scaled
// down to fit the room; a PDF's pages to scroll through; anything else says
// why it is not shown.
class FilePreview : public KitWidget {
    Q_OBJECT

public:
    // Files larger than this are not previewed.
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    enum class Showing { picture, document, note };

    FilePreview(const QString& path, const QString& refusal, QWidget* parent = nullptr);

    // Shows another file; the one shown already is not read again.
    void setFile(const QString& path, const QString& refusal);
    const QString& path() const { return m_path; }

    Showing showing() const;
    // The refusal, shown when the file is neither picture nor document.
    StyledLabel* message() const { return m_message; }
    // The document's pages; none for anything else.
    PdfPages* pages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();

    QString m_path;
    QString m_refusal;
    QImage m_image;
    QuietScroll* m_scroll = nullptr;
    PdfPages* m_pages = nullptr;
    StyledLabel* m_message = nullptr;
};
