#pragma once

#include "SDK/Component.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CHostApplication;
class QLibrary;

/// Runs components inside the host, the way the program does and a test may.
///
/// A program or test makes the CHostApplication, then one CComponentHost, hands it each component and calls Start:
///
///     CHostApplication host(argc, argv, options);
///     CComponentHost components(host);
///     QString error;
///     if (auto loaded = CComponentHost::LoadPlugin(path, error))
///         components.Add(std::move(loaded));
///     components.Start();
///     host.exec();              // the main window's Quit ends with RequestQuit, then Stop
///
/// A test may make its ILoadedComponent directly instead of loading a library, and may call the single steps of the
/// start-up and the shut-down itself. Start and Stop each call their steps in order, once; Stop is also called by the
/// destructor when it has not run. Every step runs in the GUI thread.
class CComponentHost {
public:
    explicit CComponentHost(CHostApplication& host);
    ~CComponentHost();

    /// Loads a plug-in library by its path and makes its component through its entry point "QBCreateComponent".
    /// Null, with a message for the person in error, when the library is missing or is no plug-in. The library stays
    /// loaded until the process ends.
    static std::unique_ptr<QB::SDK::ILoadedComponent> LoadPlugin(const QString& path, QString& error);

    /// Takes over the component; GetComponent finds it under its name from now on.
    void Add(std::unique_ptr<QB::SDK::ILoadedComponent> component);
    const std::vector<std::unique_ptr<QB::SDK::ILoadedComponent>>& Components() const { return m_components; }

    /// The whole start-up: InitComponents, LoadSettings, AnnounceMainFrame, FillMenus, ReopenWorkspace.
    void Start();
    void InitComponents();
    void LoadSettings();
    /// IMainFrame::sigMainFrameCreated; a component may hold files of the last run meanwhile.
    void AnnounceMainFrame();
    /// sigFillMainMenu, sigFillDSMenu, sigFillMDITabContextMenu, sigCreateContextMenus.
    void FillMenus();
    /// Puts the window and its panels where they were, and opens the files of the last run that no component holds.
    void ReopenWorkspace();

    /// Whether every stop-hold reason lets the host quit now. With ask, a reason that says no is shown to the person,
    /// who may wait for it to let go (true once it did) or give up quitting (false).
    bool MayQuit(bool ask);
    /// What Quit and closing the main window do: checks the stop-hold reasons and the unsaved documents, then the
    /// reasons once more, since a save may have taken a hold, then, back in the main loop, runs Stop and ends the main
    /// loop. False when the person chose to stay.
    bool RequestQuit();

    /// The whole shut-down: SaveSettings, StopThreads, StopThreadComponents, DestroyComponents, then the workspace is
    /// stored. Must not be called from inside a call into a component.
    void Stop();
    void SaveSettings();
    /// IApplication::sigStopThreads.
    void StopThreads();
    void StopThreadComponents();
    /// Destroy, then the destructor of each component; its commands are no longer asked or run.
    void DestroyComponents();
    /// Stores the layout of the window and the open files with their links for the next run.
    void SaveWorkspace();

    bool IsStarted() const { return m_started; }
    bool IsStopped() const { return m_stopped; }

private:
    void StopFromMainLoop();
    /// Runs one stage; what it throws goes to the output pane.
    void Guarded(const char* stage, const std::function<void()>& call);

    CHostApplication& m_host;
    std::vector<std::unique_ptr<QB::SDK::ILoadedComponent>> m_components;
    bool m_started = false;
    bool m_stopped = false;
};
