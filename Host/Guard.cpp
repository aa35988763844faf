#include "Host/Guard.h"

#include "SDK/Exception.h"

QString CallGuarded(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QB::Base::CException& error) {
        return QString::fromStdWString(error.GetMessage());
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        // The component's own exceptions are no types of the host's.
        return "An error the host does not know.";
    }
    return {};
}
