#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class DefaultsFile;

// The app's small settings and bookkeeping: one flat namespace of keys (named in
// defaults_keys.h) kept in an INI file. Scalars are stored as text, so a value
// reads the same whether this process wrote it or found it in the file.
//
// A typed read gives nothing when the key is absent or its value cannot be read
// as that type ("4" reads as an integer, "yes" reads as no boolean); callers add
// the key's absent value with value_or. Every write stores the value; `changed`
// fires only when the stored value differs from what was there. Reads and
// writes never wait on the disk: writes reach the file on a thread of its own.
class Defaults : public QObject {
    Q_OBJECT

public:
    // Settings kept in the INI file at `filePath`, made owner-only on the first
    // write. A lock of the file that a dead process left behind is taken over.
    explicit Defaults(const QString& filePath, QObject* parent = nullptr);
    // Writes what is left to the file.
    ~Defaults() override;

    // The process's settings: "com.brindlecove.Tavrin/settings.ini" in the user's
    // config home ($XDG_CONFIG_HOME, or ~/.config). Under the test host it is the
    // suite "com.brindlecove.Tavrin.testhost" instead, in a private temporary
    // folder of its own, so every test process starts with no settings and never
    // touches the user's.
    static Defaults& standard();

    QString filePath() const;

    bool contains(QAnyStringView key) const;
    void remove(QAnyStringView key);

    std::optional<bool> boolValue(QAnyStringView key) const;
    std::optional<int> intValue(QAnyStringView key) const;
    std::optional<double> doubleValue(QAnyStringView key) const;
    std::optional<QString> stringValue(QAnyStringView key) const;
    // Stored as ISO 8601 text in UTC to the millisecond.
    std::optional<QDateTime> dateValue(QAnyStringView key) const;
    std::optional<QByteArray> dataValue(QAnyStringView key) const;
    // Data kept as JSON text whose top is an object, or a list.
    std::optional<QJsonObject> objectValue(QAnyStringView key) const;
    std::optional<QJsonArray> arrayValue(QAnyStringView key) const;

    void setBool(QAnyStringView key, bool value);
    void setInt(QAnyStringView key, int value);
    void setDouble(QAnyStringView key, double value);
    void setString(QAnyStringView key, const QString& value);
    void setDate(QAnyStringView key, const QDateTime& value);
    void setData(QAnyStringView key, const QByteArray& value);

    // Writes pending changes to the file now, waiting for the disk. Writes
    // otherwise start once control returns to the event loop and reach the
    // file soon after, which a crash may never let them do.
    void sync();

Q_SIGNALS:
    void changed(const QString& key);

private:
    std::optional<QString> text(QAnyStringView key) const;
    void store(QAnyStringView key, const QVariant& value);
    // Starts a write of the changes once control returns to the event loop,
    // so changes made together are written together.
    void writeSoon();

    std::shared_ptr<DefaultsFile> m_file;
    std::atomic<bool> m_writeAsked = false;
};
