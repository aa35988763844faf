#pragma once

/// The deleter of a std::unique_ptr that holds a C handle.
template <auto Free>
struct SCalls {
    template <class T>
    void operator()(T* handle) const
    {
        Free(handle);
    }
};

/// The deleter of a std::unique_ptr that holds an object which is destroyed by its Release operation.
struct SReleases {
    template <class T>
    void operator()(T* object) const
    {
        object->Release();
    }
};
