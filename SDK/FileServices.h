#pragma once

#include "SDK/Export.h"

#include <string>
#include <vector>

namespace QB::SDK {

struct SFileTemplate {
    std::wstring name;
    std::wstring image;
};

class QB_EXPORT IFileTemplates {
public:
    virtual std::vector<SFileTemplate> GetTemplates() = 0;
    /// Without the dot.
    virtual std::wstring GetExtension(const std::wstring& templateName) = 0;
    virtual std::wstring GetText(const std::wstring& templateName) = 0;

protected:
    ~IFileTemplates() = default;
};

class QB_EXPORT IFindInFiles {
public:
    /// Lets the user search the files below a folder.
    virtual void FindInFolder(const std::wstring& folder) = 0;

protected:
    ~IFindInFiles() = default;
};

/// The host's watch over open files, which leaves a file alone between the two calls. GUI thread only.
class QB_EXPORT IFileMonitor {
public:
    virtual void BeginFileOperation(const std::wstring& path) = 0;
    virtual void EndFileUpload(const std::wstring& path) = 0;

protected:
    ~IFileMonitor() = default;
};

} // namespace QB::SDK
