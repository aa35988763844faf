#pragma once

#include "SDK/Export.h"

namespace QB::Base {

/// The values of the marker that commands and the objects of the tree model carry.
constexpr int kAlive = 10;
constexpr int kDestroyed = 100;

/// An object that crosses the border between host and plug-in, and so is freed by the side that made it.
class QB_EXPORT IBase {
public:
    virtual void Free() = 0;

    int GetState() const { return m_state; }

protected:
    ~IBase() { m_state = kDestroyed; }

private:
    int m_state = kAlive;
};

} // namespace QB::Base
