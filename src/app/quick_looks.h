#pragma once

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>

// What a bench window shows over its content without leaving it: the quick
// look at a project, the stack's quick look and the web page sheet.
class QuickLooks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<QUuid> peekProjectID() const { return m_peekProjectID; }
    void setPeekProjectID(std::optional<QUuid> id);
    std::optional<QUuid> stackPeekProjectID() const { return m_stackPeekProjectID; }
    void setStackPeekProjectID(std::optional<QUuid> id);
    std::optional<QUrl> webPage() const { return m_webPage; }
    void setWebPage(std::optional<QUrl> page);

    // Empties every field.
    void close();

Q_SIGNALS:
    void peekProjectIDChanged();
    void stackPeekProjectIDChanged();
    void webPageChanged();

private:
    std::optional<QUuid> m_peekProjectID;
    std::optional<QUuid> m_stackPeekProjectID;
    std::optional<QUrl> m_webPage;
};
