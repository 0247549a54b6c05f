#pragma once

#include <QString>
#include <QWidget>

// The place of a section that is not built yet: its heading and a plain
// sentence saying so, where the section will stand.
class UnbuiltSection : public QWidget {
    Q_OBJECT
public:
    UnbuiltSection(const QString& heading, const QString& sentence, QWidget* parent = nullptr);
};
