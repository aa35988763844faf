/*
 * Reaches the host's services from the Qt application instance, which is cast to the host's
 * interface and leads on to the main frame, its panes, the icons and the preferences. Nothing is
 * cached, so each call walks the chain again and needs a living application object.
 */
#include "Explorer/Common/HostServices.h"

#include "Explorer/Common/Exceptions.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/ImageList.h"
#include "SDK/Lexicore.h"
#include "SDK/MainFrame.h"
#include "SDK/Preferences.h"

#include <QCoreApplication>
#include <QThread>

using namespace QB::SDK;

IApplication& HostApplication()
{
    // The cast gives null both without an application and with one that is not the host's; NotNull
    // then throws CNullException.
    return *NotNull(dynamic_cast<IApplication*>(QCoreApplication::instance()));
}

IMainFrame& HostMainFrame()
{
    return *HostApplication().GetMainFrame();
}

IOutputPane& HostOutputPane()
{
    return *HostMainFrame().GetOutputPane();
}

IProgress& HostProgress()
{
    return *HostMainFrame().GetProgress();
}

QWidget* HostMainWindow()
{
    return HostMainFrame().GetMainWindow();
}

QIcon HostIcon(const std::wstring& name)
{
    return HostApplication().GetImageList()->GetIcon(name);
}

QString Localised(const char* english)
{
    return ToQString(QB::Lexicore::CLexicore::LoadStr(english));
}

bool IsGuiThread()
{
    // Once the application has gone only the thread that ran it is left to destroy what it held.
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

bool GetBoolPreference(const std::wstring& key)
{
    IPreferenceVariable* variable = HostApplication().GetPreferenceManager()->GetVariable(key);
    // An unknown key gives a null variable, which the left side catches before the call.
    return variable && variable->GetBool(0, 0);
}

void SetBoolPreference(const std::wstring& key, bool value)
{
    if (IPreferenceVariable* variable = HostApplication().GetPreferenceManager()->GetVariable(key))
        variable->SetBool(value, 0, 0);
}
