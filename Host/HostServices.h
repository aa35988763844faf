#pragma once

#include "SDK/FileServices.h"
#include "SDK/ImageList.h"
#include "SDK/StopHold.h"

#include <QDialog>
#include <QString>

#include <map>
#include <vector>

class CDocumentManager;
class QLabel;
class QLineEdit;
class QListWidget;

/// The images of the resources ":/images/NAME.svg".
class CImageList final : public QB::SDK::IImageList {
public:
    QIcon GetIcon(const std::wstring& name) override;

private:
    std::map<std::wstring, QIcon> m_icons;
};

class CStopHoldManager final : public QB::SDK::IStopHoldManager {
public:
    void AddStopHoldReason(QB::SDK::IStopHoldReason* reason) override;
    void RemoveStopHoldReason(QB::SDK::IStopHoldReason* reason) override;

    /// The texts of the reasons that say no now.
    QStringList BlockingReasons() const;

private:
    std::vector<QB::SDK::IStopHoldReason*> m_reasons;
};

/// A plain search below a folder that lists its hits; a hit opens its file at the line.
class CFindInFiles final : public QDialog, public QB::SDK::IFindInFiles {
public:
    CFindInFiles(CDocumentManager& documents, QWidget* parent);

    void FindInFolder(const std::wstring& folder) override;

    /// Looks for the text in every file below the folder; case is ignored.
    void Search(const QString& text);
    QListWidget* Hits() const { return m_hits; }
    QLineEdit* Input() const { return m_input; }

private:
    void OpenHit(int row);

    CDocumentManager& m_documents;
    QString m_folder;
    QLabel* m_folderLabel;
    QLineEdit* m_input;
    QListWidget* m_hits;
};
