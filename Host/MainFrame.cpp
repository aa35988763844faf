/*
 * Builds the main window around its menus, docks, output pane and progress display, and offers
 * templates for new files from a fixed table. A timer keeps asking the dock manager to refresh its
 * command states. The window layout travels through the settings store as text, and closing the
 * window can be handed to a quit handler instead.
 */
#include "Host/MainFrame.h"

#include "Host/DockManager.h"
#include "Host/Menus.h"
#include "Host/OutputPane.h"
#include "Host/Progress.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

using namespace QB::SDK;

namespace {

struct STemplate {
    const wchar_t* name;
    const wchar_t* extension;
    const char* text;
};

const STemplate kTemplates[] = {
    {L"HTML Page", L"html",
     "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title></title>\n</head>\n<body>\n</body>\n</html>\n"},
    {L"PHP Script", L"php", "<?php\n\n"},
    {L"Style Sheet", L"css", "body {\n}\n"},
    {L"JavaScript", L"js", "'use strict';\n"},
    {L"Text File", L"txt", ""},
};

// The name must match exactly, including case: "PHP Script" is found, "php script" gives null. The
// result points into the static table, so it stays valid and must not be freed.
const STemplate* FindTemplate(const std::wstring& name)
{
    for (const STemplate& entry : kTemplates) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::vector<SFileTemplate> CFileTemplates::GetTemplates()
{
    std::vector<SFileTemplate> templates;
    for (const STemplate& entry : kTemplates)
        templates.push_back({entry.name, {}});
    return templates;
}

std::wstring CFileTemplates::GetExtension(const std::wstring& templateName)
{
    const STemplate* entry = FindTemplate(templateName);
    // Has no leading dot, since the caller puts it after one: "PHP Script" gives "php" and so
    // "untitled.php". An unknown name gives an empty string.
    return entry ? entry->extension : L"";
}

std::wstring CFileTemplates::GetText(const std::wstring& templateName)
{
    const STemplate* entry = FindTemplate(templateName);
    // An empty result can mean an unknown name or a template without text, such as "Text File".
    return entry ? QString::fromUtf8(entry->text).toStdWString() : std::wstring();
}

// The output pane and the progress display start without a parent; the dock and the status bar
// adopt them below, so the window deletes them.
CMainFrame::CMainFrame()
    : m_output(new COutputPane),
      m_progress(new CProgress),
      m_docks(std::make_unique<CDockManager>(*this)),
      m_contextMenus(std::make_unique<CContextMenuManager>(this))
{
    setObjectName("MainWindow");
    setWindowTitle("Quillbrook");
    resize(1200, 760);
    setDockNestingEnabled(true);
    BuildMenus();
    m_menuBar = std::make_unique<CMenu>(menuBar());
    m_tabMenu = std::make_unique<CContextMenu>(this);
    AddHostPanel(tr("Output"), m_output, Qt::BottomDockWidgetArea);
    statusBar()->addPermanentWidget(m_progress);

    auto* timer = new QTimer(this);
    constexpr int kStateRefreshMs = 300;
    // States are polled, so a toolbar button can lag up to about 300 ms behind its command. The
    // timer is a child of the window and ends with it.
    connect(timer, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    timer->start(kStateRefreshMs);
}

// The reset also puts the dock manager ahead of the menu wrappers, which are declared after it and
// would otherwise be destroyed first.
CMainFrame::~CMainFrame()
{
    // The panels hand the component's widgets back before the window deletes them.
    m_docks.reset();
}

IDockManager* CMainFrame::GetDockManager()
{
    return m_docks.get();
}

IContextMenuManager* CMainFrame::GetContextMenuManager()
{
    return m_contextMenus.get();
}

IOutputPane* CMainFrame::GetOutputPane()
{
    return m_output;
}

IProgress* CMainFrame::GetProgress()
{
    return m_progress;
}

IFileTemplates* CMainFrame::GetFileTemplates()
{
    return &m_templates;
}

QDockWidget* CMainFrame::AddHostPanel(const QString& title, QWidget* widget, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(title, this);
    // saveState and restoreState recognise a dock by its object name, so each title must be
    // unique: "Output" becomes "OutputPanel".
    dock->setObjectName(title + "Panel");
    // The dock takes the widget over as its child. A caller that also owns it must delete it
    // before the window goes, as the host does with its property grid.
    dock->setWidget(widget);
    addDockWidget(area, dock);
    return dock;
}

void CMainFrame::UpdateCommandStates()
{
    m_docks->UpdateStates();
}

namespace {

constexpr wchar_t kLayoutSection[] = L"Host";
constexpr wchar_t kGeometry[] = L"Window geometry";
constexpr wchar_t kState[] = L"Window state";

} // namespace

void CMainFrame::SaveLayout(ISettingsStore& settings)
{
    // The layout is binary and the store takes text. Base64 uses ASCII characters only, so the way
    // through Latin-1 and back loses nothing.
    settings.WriteString(kLayoutSection, kGeometry, QString::fromLatin1(saveGeometry().toBase64()).toStdWString());
    settings.WriteString(kLayoutSection, kState, QString::fromLatin1(saveState().toBase64()).toStdWString());
}

// Call this when the panels exist, because restoreState can only place docks it finds by name.
// Geometry and state are read separately, and an empty value counts as not saved.
void CMainFrame::RestoreLayout(ISettingsStore& settings)
{
    const auto read = [&](const wchar_t* name) {
        return QByteArray::fromBase64(QString::fromStdWString(settings.ReadString(kLayoutSection, name)).toLatin1());
    };
    const QByteArray geometry = read(kGeometry);
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = read(kState);
    if (!state.isEmpty()) {
        restoreState(state);
        return;
    }
    // The first run: the side panels get room for a tree and for property values.
    QList<QDockWidget*> sides;
    QList<int> widths;
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        // Panels at the bottom, such as the output pane, keep their size.
        if (dockWidgetArea(dock) == Qt::LeftDockWidgetArea || dockWidgetArea(dock) == Qt::RightDockWidgetArea) {
            sides << dock;
            // Both lists grow together, as resizeDocks pairs them by index. The 320 pixels are a
            // wish that Qt fits to the size limits of the docks.
            widths << 320;
        }
    }
    resizeDocks(sides, widths, Qt::Horizontal);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_quitHandler) {
        event->accept();
        return;
    }
    // With a handler set, the window stays open and the handler decides what follows. Calling
    // close() from it would lead back here as long as it is set.
    event->ignore();
    m_quitHandler();
}

void CMainFrame::BuildMenus()
{
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->setObjectName("FileMenu");
    // Added first, so it stands above the entries the host appends to the File menu later.
    m_newFileMenu = m_fileMenu->addMenu(tr("&New"));
    m_toolsMenu = menuBar()->addMenu(tr("&Tools"));
    m_toolsMenu->setObjectName("ToolsMenu");
}
