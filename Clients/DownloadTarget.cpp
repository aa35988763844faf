#include "Clients/DownloadTarget.h"

#include "Lib/Paths.h"
#include "Lib/Strings.h"

#include <QDir>
#include <QUuid>

namespace {

// Qt would give the owner whatever the present user may do with the old file.
constexpr QFile::Permissions kRightsOfPresentUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

} // namespace

CDownloadTarget::~CDownloadTarget()
{
    if (m_target.isEmpty())
        return;
    // Closing writes out what is buffered, which fails again on a full disk, and QFile removes nothing while it holds
    // an error.
    m_file.close();
    m_file.unsetError();
    m_file.remove();
}

bool CDownloadTarget::Open(const std::wstring& path)
{
    if (path.empty())
        return false;
    QFileInfo target(ToQString(path));
    // A link stays a link: the file that it points to is replaced.
    if (target.isFile()) {
        if (!target.isWritable())
            return false;
        target.setFile(target.canonicalFilePath());
    } else if (target.exists()) {
        return false;
    }
    // Not made from the file's own name, which may be as long as a name can be.
    const QString name = '.' + QUuid::createUuid().toString(QUuid::Id128) + ".part";
    m_file.setFileName(target.dir().filePath(name));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    m_target = target.filePath();
    if (target.exists()) {
        // Fails on volumes without permissions, where there are none to keep.
        m_file.setPermissions(QFile::permissions(m_target) & ~kRightsOfPresentUser);
        m_file.unsetError();
    }
    return true;
}

bool CDownloadTarget::Commit()
{
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFile::NoError ||
        !MoveOverFile(ToWString(m_file.fileName()), ToWString(m_target)))
        return false;
    m_target.clear();
    return true;
}
