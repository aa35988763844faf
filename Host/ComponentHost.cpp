#include "Host/ComponentHost.h"

#include "Host/Documents.h"
#include "Host/Guard.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/Menus.h"
#include "Host/SettingsStore.h"

#include "SDK/OutputPane.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace QB::SDK;

namespace {

/// How often a question about what holds the host looks again.
constexpr int kHoldCheckMs = 100;

/// Shows what holds the host and closes itself once nothing does; rejected when the person gives up waiting.
class CWaitDialog : public QDialog {
public:
    CWaitDialog(CStopHoldManager& holds, QWidget* parent) : QDialog(parent), m_holds(holds), m_text(new QLabel(this))
    {
        setObjectName("StopHoldWait");
        setWindowTitle("Quillbrook");
        m_text->setTextFormat(Qt::PlainText);
        auto* cancel = new QPushButton(tr("Do not quit"), this);
        cancel->setObjectName("StopHoldCancel");
        // A Return meant for the question before, such as a second press of its "Wait", must not give up the wait.
        cancel->setAutoDefault(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addWidget(cancel);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Check(); });
        timer->start(kHoldCheckMs);
        Check();
    }

private:
    void Check()
    {
        const QStringList reasons = m_holds.BlockingReasons();
        if (reasons.isEmpty()) {
            accept();
            return;
        }
        m_text->setText(tr("Waiting until this is done:\n%1").arg(reasons.join('\n')));
    }

    CStopHoldManager& m_holds;
    QLabel* m_text;
};

} // namespace

CComponentHost::CComponentHost(CHostApplication& host) : m_host(host)
{
    m_host.MainFrame().SetQuitHandler([this] { RequestQuit(); });
}

CComponentHost::~CComponentHost()
{
    m_host.MainFrame().SetQuitHandler(nullptr);
    if (!m_stopped)
        Stop();
}

std::unique_ptr<ILoadedComponent> CComponentHost::LoadPlugin(const QString& path, QString& error)
{
    if (!QFileInfo(path).isFile()) {
        error = QString("The plug-in %1 is not there, so the host runs without it.").arg(path);
        return nullptr;
    }
    // A plug-in stays loaded to the end: commands that it made may be freed after its component is gone. The QLibrary
    // object goes with the application; that leaves the library loaded.
    auto library = std::make_unique<QLibrary>(path, QCoreApplication::instance());
    if (!library->load()) {
        error = QString("The plug-in %1 cannot be loaded: %2").arg(path, library->errorString());
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateComponentFunction>(library->resolve(kCreateComponentSymbol));
    if (!create) {
        error = QString("%1 is no plug-in of this host: it has no entry point %2.").arg(path, kCreateComponentSymbol);
        library->unload();
        return nullptr;
    }
    std::unique_ptr<ILoadedComponent> component(create());
    if (!component || !component->GetComponent()) {
        error = QString("The plug-in %1 made no component.").arg(path);
        return nullptr;
    }
    // Its parent, the application, deletes it.
    static_cast<void>(library.release());
    return component;
}

void CComponentHost::Add(std::unique_ptr<ILoadedComponent> component)
{
    m_host.RegisterComponent(component->GetComponent());
    m_components.push_back(std::move(component));
}

void CComponentHost::Start()
{
    if (m_started)
        return;
    m_started = true;
    InitComponents();
    LoadSettings();
    AnnounceMainFrame();
    FillMenus();
    ReopenWorkspace();
}

void CComponentHost::InitComponents()
{
    for (const auto& component : m_components)
        Guarded("InitComponent", [&] { component->GetComponent()->InitComponent(&m_host); });
}

void CComponentHost::LoadSettings()
{
    for (const auto& component : m_components)
        Guarded("LoadSettings", [&] { component->LoadSettings(); });
}

void CComponentHost::AnnounceMainFrame()
{
    CMainFrame& frame = m_host.MainFrame();
    Guarded("sigMainFrameCreated", [&] { frame.sigMainFrameCreated(&frame); });
}

void CComponentHost::FillMenus()
{
    CMainFrame& frame = m_host.MainFrame();
    Guarded("sigFillMainMenu", [&] { frame.sigFillMainMenu(&frame.MenuBarMenu()); });
    Guarded("sigFillDSMenu", [&] { frame.sigFillDSMenu(&frame.MenuBarMenu()); });
    Guarded("sigFillMDITabContextMenu", [&] { frame.sigFillMDITabContextMenu(&frame.TabContextMenu()); });
    Guarded("sigCreateContextMenus", [&] { frame.sigCreateContextMenus(frame.GetContextMenuManager()); });
    frame.UpdateCommandStates();
}

void CComponentHost::ReopenWorkspace()
{
    m_host.MainFrame().RestoreLayout(m_host.Settings());
    m_host.Documents().ReopenWorkspace(m_host.Settings().GetOpenFiles());
}

bool CComponentHost::MayQuit(bool ask)
{
    const QStringList reasons = m_host.StopHolds().BlockingReasons();
    if (reasons.isEmpty())
        return true;
    if (!ask)
        return false;
    QMessageBox box(QMessageBox::Question, "Quillbrook", {}, QMessageBox::NoButton, &m_host.MainFrame());
    box.setObjectName("StopHoldQuestion");
    box.setTextFormat(Qt::PlainText);
    const auto showReasons = [&box](const QStringList& holds) {
        box.setText(
            QString("Quillbrook cannot quit yet:\n%1\n\nWait until this is done, then quit?").arg(holds.join('\n')));
    };
    showReasons(reasons);
    QPushButton* wait = box.addButton(QObject::tr("Wait"), QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Do not quit"), QMessageBox::RejectRole);
    box.setDefaultButton(wait);
    // The question follows what still holds the host; once nothing does, there is nothing to wait for and the quit that
    // the person asked for goes on.
    QTimer check;
    QStringList shown = reasons;
    QObject::connect(&check, &QTimer::timeout, &box, [&] {
        const QStringList now = m_host.StopHolds().BlockingReasons();
        if (now.isEmpty())
            wait->click();
        else if (now != std::exchange(shown, now))
            showReasons(now);
    });
    check.start(kHoldCheckMs);
    box.exec();
    check.stop();
    if (box.clickedButton() != wait)
        return false;
    if (m_host.StopHolds().BlockingReasons().isEmpty())
        return true;
    CWaitDialog waiting(m_host.StopHolds(), &m_host.MainFrame());
    return waiting.exec() == QDialog::Accepted;
}

bool CComponentHost::RequestQuit()
{
    if (m_stopped || !MayQuit(true))
        return false;
    for (CTextDocument* document : m_host.Documents().Documents()) {
        if (!document->IsModified())
            continue;
        m_host.Documents().Tabs()->setCurrentWidget(document->Editor());
        QMessageBox box(QMessageBox::Question, "Quillbrook", {},
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_host.MainFrame());
        box.setTextFormat(Qt::PlainText);
        box.setText(QString("%1 has changes that are not saved. Save them?").arg(document->Path()));
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !m_host.Documents().Save(document)))
            return false;
    }
    // A save may have started something that holds the host, such as the upload of a remote file: it is asked again.
    if (!MayQuit(true))
        return false;
    StopFromMainLoop();
    return true;
}

void CComponentHost::StopFromMainLoop()
{
    // The components go from the main loop, never from inside a call into one of them: a dialog or menu that one of
    // them runs has an event loop of its own, so they are closed first and the stop waits until their loops ended.
    QTimer::singleShot(0, &m_host, [this] {
        if (m_stopped)
            return;
        if (QThread::currentThread()->loopLevel() > 1) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
            StopFromMainLoop();
            return;
        }
        // What took a hold since the question, say a save whose key press was still on its way, is waited for too.
        if (!MayQuit(true))
            return;
        Stop();
        m_host.Documents().CloseAll(false);
        m_host.MainFrame().hide();
        QCoreApplication::quit();
    });
}

void CComponentHost::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    SaveSettings();
    StopThreads();
    StopThreadComponents();
    DestroyComponents();
    SaveWorkspace();
}

void CComponentHost::SaveSettings()
{
    for (const auto& component : m_components)
        Guarded("SaveSettings", [&] { component->SaveSettings(); });
}

void CComponentHost::StopThreads()
{
    Guarded("sigStopThreads", [&] { m_host.sigStopThreads(); });
}

void CComponentHost::StopThreadComponents()
{
    for (const auto& component : m_components)
        Guarded("StopThreadComponent", [&] { component->StopThreadComponent(); });
}

void CComponentHost::DestroyComponents()
{
    CCommandAction::StopCommands();
    for (auto& component : m_components) {
        const std::wstring name = component->GetComponent()->GetComponentName();
        Guarded("Destroy", [&] { component->Destroy(); });
        m_host.UnregisterComponent(name);
        component.reset();
    }
    m_components.clear();
}

void CComponentHost::Guarded(const char* stage, const std::function<void()>& call)
{
    // One stage that fails leaves the others to run, so that the host starts, and above all stops, in order.
    const QString error = CallGuarded(call);
    if (!error.isEmpty())
        m_host.MainFrame().GetOutputPane()->AddMessage(
            QString("The component failed in %1: %2").arg(stage, error).toStdWString(), LevelError);
}

void CComponentHost::SaveWorkspace()
{
    m_host.MainFrame().SaveLayout(m_host.Settings());
    m_host.Settings().SetOpenFiles(m_host.Documents().WorkspaceRecords());
}
