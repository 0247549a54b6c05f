/*
 * Swaps in a Qt message handler for the object's lifetime and gathers message texts in one static
 * list, which each new object empties first.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Every line the app's log categories write while it lives, at every level.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("com.brindlecove.Tavrin.*=true"));
        m_previous = qInstallMessageHandler(&LogLines::keep);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    static QStringList& lines()
    {
        // The handler is a plain function with no object to reach, so the list is static.
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler m_previous;
};
