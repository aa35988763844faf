/*
 * Gives disk tests a throwaway folder and helpers that take paths relative to it. SetUp points
 * TMPDIR into that folder before a test first calls Disk(), and TearDown releases the file system
 * before the old value returns. Checks go through Qt directly, so the results of the code under
 * test are judged independently of it.
 */
#pragma once

#include "Lib/Strings.h"
#include "LocalFS/Disk/LocalFSFactory.h"
#include "LocalFS/Disk/LocalFileSystem.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

/// A fresh folder for each test, and a temporary folder of the test's own, so that icon probes of one test are not
/// seen by another.
class CDiskFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedTemp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/tmp"));
        qputenv("TMPDIR", (m_dir.path() + "/tmp").toLocal8Bit());
    }

    void TearDown() override
    {
        CLocalFSFactory::Instance().ReleaseLocalFileSystem();
        qputenv("TMPDIR", m_savedTemp);
    }

    CLocalFileSystem& Disk() { return *CLocalFSFactory::Instance().GetLocalFileSystem(); }

    QString QPath(const QString& relative) const { return m_dir.path() + "/" + relative; }
    std::wstring Path(const QString& relative) const { return ToWString(QPath(relative)); }

    // Makes the parent folders first, and replaces the content of an existing file. A failed
    // assertion marks the test as failed but returns from this helper only.
    void Write(const QString& relative, const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(QPath(relative)).absolutePath());
        QFile file(QPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // The marker keeps an absent file apart from an empty one, which gives "".
    QByteArray Read(const QString& relative) const
    {
        QFile file(QPath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool Exists(const QString& relative) const { return QFileInfo::exists(QPath(relative)); }

    void MakeDir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(QPath(relative))); }

    void Link(const QString& target, const QString& relative) const
    {
        ASSERT_TRUE(QFile::link(target, QPath(relative)));
    }

    /// The names in a folder, sorted, hidden ones included.
    QStringList Names(const QString& relative) const
    {
        // QDir::System is needed for broken links to be listed on POSIX.
        return QDir(QPath(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedTemp;
};
