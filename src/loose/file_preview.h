#pragma once

#include "ui/kit_widget.h"

#include <QImage>

class StyledLabel;

// A look at a file that cannot be edited here: a picture shown whole, scaled
// down to fit the room; anything else says why it is not shown.
class FilePreview : public KitWidget {
    Q_OBJECT

public:
    FilePreview(const QString& path, const QString& refusal, QWidget* parent = nullptr);

    bool showsImage() const { return !m_image.isNull(); }
    // The refusal, shown when the file is no picture.
    StyledLabel* message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    StyledLabel* m_message = nullptr;
};
