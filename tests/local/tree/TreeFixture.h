#pragma once

#include "Explorer/Model/ExplorerEvents.h"
#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Model/ModelHub.h"
#include "LocalFS/LocalFS.h"
#include "tests/support/model/RecordingHub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <string>
#include <vector>

/// A local tree on a manager of its own, with Documents in the test's home folder as the place to work in.
class CTreeFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The tree's node of a path below Documents, each folder on the way listed; null when there is none.
    CFSTreeItem* Node(const QString& relative);
    /// The same entry reached from the drive instead of Documents.
    CFSTreeItem* NodeFromDrive(const QString& relative);
    CFSTreeItem* Documents();
    CFSTreeItem* Drive();
    /// The names of the loaded children, sorted.
    static QStringList ChildNames(CFSTreeItem* node);

    QString QPath(const QString& relative) const { return m_documents + "/" + relative; }
    std::wstring Path(const QString& relative) const { return QPath(relative).toStdWString(); }
    void Write(const QString& relative, const QByteArray& content) const;
    QByteArray Read(const QString& relative) const;
    QStringList Names(const QString& relative) const;

    CRecordingHub m_hub;
    CLocalFS* m_fs = nullptr;
    CFSManager* m_manager = nullptr;
    QString m_documents;
};

CFSTreeItem* FindChild(CFSTreeItem* folder, const std::wstring& name);
