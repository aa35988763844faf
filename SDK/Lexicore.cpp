#include "SDK/Lexicore.h"

#include <QCoreApplication>

namespace QB::Lexicore {

std::wstring CLexicore::LoadStr(const std::string& english)
{
    return QCoreApplication::translate("Lexicore", english.c_str()).toStdWString();
}

} // namespace QB::Lexicore
