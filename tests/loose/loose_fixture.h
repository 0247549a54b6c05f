#pragma once

#include "loose/loose_file.h"
#include "platform/defaults.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// A folder of files outside any repository, and the settings a document reads
// its wrap choice from.
class LooseFolder : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A document over the file, with its outside check kept off the disk's
    // tools: a plain text file has none anyway.
    std::unique_ptr<LooseFile> open(const QString& path, LooseFile::Options options = {})
    {
        return std::make_unique<LooseFile>(QUrl::fromLocalFile(path), m_defaults, std::move(options));
    }
    // Types `text` over the document's whole text, as an editor would report.
    static void edit(LooseFile& file, const QString& text) { file.editor().edit(text); }

    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(u"settings/settings.ini"_s)};
};
