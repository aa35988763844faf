/*
 * Starts the host as the one QApplication. The constructor creates the services so that each one
 * finds those it needs, then fills the File, Tools and tab menus. The menu lambdas capture this
 * and look the services up when they run, so they act on the document that is active at that
 * moment. The getters lend pointers to services that stay owned here, while components are held by
 * name through weak references. The destructor undoes part of this by hand, because some objects
 * also have a Qt parent that would delete them.
 */
#include "Host/HostApplication.h"

#include "Host/Documents.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/Menus.h"
#include "Host/OutputPane.h"
#include "Host/Preferences.h"
#include "Host/PropertyGrid.h"
#include "Host/SettingsStore.h"

#include "SDK/Exception.h"

#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>

using namespace QB::SDK;

namespace {

constexpr char kKeyringService[] = "Quillbrook Explorer";

QString SettingsFolderOf(const SHostOptions& options)
{
    // A folder given in the options wins over the platform's own location for application
    // settings.
    QString folder = options.settingsFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Made absolute once, so a later change of the current directory cannot move the settings:
    // "cfg" given in /home/a stays /home/a/cfg.
    folder = QDir(folder).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

CHostApplication::CHostApplication(int& argc, char** argv, const SHostOptions& options) : QApplication(argc, argv)
{
    // Must come before SettingsFolderOf: AppConfigLocation contains the application name, so the
    // order decides which folder is used.
    setApplicationName("Quillbrook");
    m_settingsFolder = SettingsFolderOf(options);
    // Created before the settings store, whose callback writes its note to this window's output
    // pane.
    m_mainFrame = std::make_unique<CMainFrame>();
    const QString noKeyringNote =
        options.useKeyring ? "No system keyring answered: passwords are kept in memory only and are gone at the end."
                           : "Passwords are kept in memory only and are gone at the end.";
    m_settings = std::make_unique<CSettingsStore>(
        m_settingsFolder, options.useKeyring ? kKeyringService : "",
        [this, noKeyringNote] { m_mainFrame->GetOutputPane()->AddMessage(noKeyringNote.toStdWString(), LevelNote); });
    // Keeps a reference to the store, so the store must be created first; the order of the members
    // also destroys it later.
    m_preferences = std::make_unique<CPreferenceManager>(*m_settings);
    m_images = std::make_unique<CImageList>();
    m_stopHolds = std::make_unique<CStopHoldManager>();
    // Receives this object while it is still being built: the property grid and the folder search
    // do not exist yet, and their getters return null here.
    m_documents = std::make_unique<CDocumentManager>(*this, m_mainFrame.get());
    m_mainFrame->setCentralWidget(m_documents->Tabs());
    m_propertyGrid = std::make_unique<CPropertyGrid>();
    QDockWidget* properties =
        m_mainFrame->AddHostPanel(tr("Properties"), m_propertyGrid.get(), Qt::RightDockWidgetArea);
    // show() reopens a panel the user has closed, and raise() brings it forward when it shares its
    // place with others as a tab.
    m_propertyGrid->SetShowHandler([properties] {
        properties->show();
        properties->raise();
    });
    m_findInFiles = std::make_unique<CFindInFiles>(*m_documents, m_mainFrame.get());

    // The host's own entries; the component adds its own to the same menus.
    QMenu* file = m_mainFrame->FileMenu();
    for (const auto& entry : m_mainFrame->GetFileTemplates()->GetTemplates()) {
        QAction* action = m_mainFrame->NewFileMenu()->addAction(QString::fromStdWString(entry.name));
        // Copied because entry refers into a temporary vector that is gone after the loop, while
        // the action fires much later.
        const std::wstring name = entry.name;
        connect(action, &QAction::triggered, this, [this, name] {
            IFileTemplates* templates = m_mainFrame->GetFileTemplates();
            const QString path = QFileDialog::getSaveFileName(
                m_mainFrame.get(), tr("New File"),
                QString("untitled.%1").arg(QString::fromStdWString(templates->GetExtension(name))));
            // An empty path means that the dialog was cancelled.
            if (path.isEmpty())
                return;
            QFile created(path);
            // NewOnly makes open() fail when the file exists, so an existing file keeps its text
            // and is simply opened below.
            if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                created.write(QString::fromStdWString(templates->GetText(name)).toUtf8());
            // Closing flushes the template text to disk before OpenDocument looks at the file.
            created.close();
            // Runs inside a Qt slot, which an exception must not leave, so a failed opening
            // becomes a line in the output pane.
            try {
                m_documents->OpenDocument(path.toStdWString(), 0, 1);
            } catch (const QB::Base::CException& error) {
                m_mainFrame->GetOutputPane()->AddMessage(error.GetMessage(), LevelError);
            }
        });
    }
    QAction* open = file->addAction(tr("&Open..."), this, [this] {
        for (const QString& path : QFileDialog::getOpenFileNames(m_mainFrame.get(), tr("Open"))) {
            // The try block is inside the loop, so one file that fails is reported and the
            // remaining ones are still opened. A cancelled dialog gives an empty list.
            try {
                m_documents->OpenDocument(path.toStdWString(), 0, 1);
            } catch (const QB::Base::CException& error) {
                m_mainFrame->GetOutputPane()->AddMessage(error.GetMessage(), LevelError);
            }
        }
    });
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* save = file->addAction(tr("&Save"), this, [this] {
        if (CTextDocument* document = m_documents->Active())
            m_documents->Save(document);
    });
    save->setShortcut(QKeySequence::Save);
    save->setObjectName("SaveAction");
    file->addAction(tr("Save A&ll"), this, [this] {
        for (CTextDocument* document : m_documents->Documents()) {
            if (document->IsModified())
                m_documents->Save(document);
        }
    });
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"), this, [this] {
        if (CTextDocument* document = m_documents->Active())
            m_documents->Close(document, true);
    });
    close->setShortcut(QKeySequence::Close);
    QAction* beforeQuit = file->addSeparator();
    // Quit only closes the window, so it takes the same way through CMainFrame::closeEvent, and
    // its quit handler, as the window's own close button.
    QAction* quit = file->addAction(tr("&Quit"), m_mainFrame.get(), &QWidget::close);
    // CMenu::Insert places new entries above the actions marked so. Both need the mark, or a
    // component's entry could land between the separator and Quit.
    beforeQuit->setProperty(kStaysLast, true);
    quit->setProperty(kStaysLast, true);
    quit->setShortcut(QKeySequence::Quit);
    quit->setObjectName("QuitAction");

    QMenu* tools = m_mainFrame->ToolsMenu();
    tools->addAction(tr("&Preferences..."), this, [this] {
        CPreferencesDialog dialog(*m_preferences, m_mainFrame.get());
        dialog.exec();
    });
    tools->addAction(tr("&Find in Folder..."), this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(m_mainFrame.get(), tr("Find in Folder"));
        if (!folder.isEmpty())
            m_findInFiles->FindInFolder(folder.toStdWString());
    });
    tools->addAction(tr("P&roperties"), this, [this] { m_propertyGrid->ShowOptions(0); });

    connect(m_documents->Tabs(), &QTabWidget::currentChanged, this, [this] {
        const CTextDocument* active = m_documents->Active();
        m_mainFrame->setWindowTitle(active ? QString("%1 - Quillbrook").arg(QFileInfo(active->Path()).fileName())
                                           : QString("Quillbrook"));
    });

    // The editor tabs' own menu, which the component extends.
    QTabBar* tabBar = m_documents->Tabs()->tabBar();
    // With this policy the tab bar emits customContextMenuRequested instead of handling the
    // request itself.
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar, &QWidget::customContextMenuRequested, this, [this, tabBar](const QPoint& point) {
        const int index = tabBar->tabAt(point);
        // tabAt gives -1 for the empty part of the bar, where no menu opens.
        if (index < 0)
            return;
        // The menu's commands work on the active document, so the clicked tab is made current
        // first. Otherwise a right click on the third tab followed by Close would close whichever
        // tab was in front.
        m_documents->Tabs()->setCurrentIndex(index);
        const QPoint global = tabBar->mapToGlobal(point);
        m_mainFrame->TabContextMenu().TrackPopup(global.x(), global.y(), 0, -1);
    });
    QMenu* tabMenu = m_mainFrame->TabContextMenu().Menu();
    tabMenu->addAction(tr("&Close"), this, [this] {
        if (CTextDocument* document = m_documents->Active())
            m_documents->Close(document, true);
    });

    if (options.showMainWindow)
        m_mainFrame->show();
}

// The search dialog is a child of the main window and the property grid sits in one of its docks.
// Both are reset before the window, since Qt would otherwise delete them as children and their
// unique_ptr would delete them a second time.
CHostApplication::~CHostApplication()
{
    // The documents go first, then what they used; the main window, which holds the panels, goes last.
    m_findInFiles.reset();
    // Done while m_documents is still set, because a tab change on the way runs the title handler,
    // which calls m_documents->Active().
    m_documents->CloseAll(false);
    m_documents.reset();
    m_propertyGrid.reset();
    m_mainFrame.reset();
}

CHostApplication* CHostApplication::Instance()
{
    // The cast also gives null when the application object is of another type, so callers have to
    // check the result.
    return dynamic_cast<CHostApplication*>(QCoreApplication::instance());
}

IMainFrame* CHostApplication::GetMainFrame()
{
    return m_mainFrame.get();
}

IDocumentManager* CHostApplication::GetDocumentManager()
{
    return m_documents.get();
}

ISettingsStore* CHostApplication::GetSettingsStore()
{
    return m_settings.get();
}

IPreferenceManager* CHostApplication::GetPreferenceManager()
{
    return m_preferences.get();
}

IPropertyGrid* CHostApplication::GetPropertyGrid()
{
    return m_propertyGrid.get();
}

IImageList* CHostApplication::GetImageList()
{
    return m_images.get();
}

IFileMonitor* CHostApplication::GetFileMonitor()
{
    // The monitor is part of the document manager. Unlike the plain getters this one dereferences
    // m_documents, so it may only be called while that exists.
    return &m_documents->Monitor();
}

IFindInFiles* CHostApplication::GetFindInFiles()
{
    return m_findInFiles.get();
}

IStopHoldManager* CHostApplication::GetStopHoldManager()
{
    return m_stopHolds.get();
}

std::weak_ptr<IComponent1<IApplication>> CHostApplication::GetComponent(const std::wstring& name)
{
    const auto found = m_components.find(name);
    // An unknown name gives an empty pointer and a destroyed component an expired one. Both lock()
    // to null, so callers need a single test.
    return found == m_components.end() ? std::weak_ptr<IComponent1<IApplication>>() : found->second;
}

std::wstring CHostApplication::GetSettingsFolder()
{
    return QDir::toNativeSeparators(m_settingsFolder + "/").toStdWString();
}

double CHostApplication::GetScaleFactor()
{
    constexpr double kBaseDpi = 96.0;
    const QScreen* screen = primaryScreen();
    // A screen at 144 dpi gives 144 / 96 = 1.5; with no screen the factor is 1.
    return screen ? screen->logicalDotsPerInch() / kBaseDpi : 1.0;
}

void CHostApplication::RegisterComponent(const std::shared_ptr<IComponent1<IApplication>>& component)
{
    // A second component of the same name replaces the first. UnregisterComponent needs the name
    // as it was at this moment; an unknown one is ignored there.
    m_components[component->GetComponentName()] = component;
}

void CHostApplication::UnregisterComponent(const std::wstring& name)
{
    m_components.erase(name);
}
