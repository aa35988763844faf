#pragma once

#include "SDK/Exception.h"

#include <memory>

/// A weak pointer whose get() throws instead of giving null.
template <class T>
class sweak_ptr : public std::weak_ptr<T> {
public:
    using std::weak_ptr<T>::weak_ptr;

    /// The call does not keep the object alive.
    T* get() const
    {
        if (const std::shared_ptr<T> object = this->lock())
            return object.get();
        throw QB::Base::CCriticalError(L"Bad sweak pointer", 14, "Lib/sweak_ptr");
    }
};
