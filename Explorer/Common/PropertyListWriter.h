#pragma once

#include <string>
#include <vector>

/// Appends a property list, in the XML form that the host's grid reads, to a text. Every text is escaped here, and the
/// description of a row or group is its name.
class CPropertyListWriter {
public:
    enum class EFlag { None, ReadOnly, Password };

    /// Writes everything up to the first row.
    CPropertyListWriter(std::wstring& out, const std::wstring& title);

    void BeginGroup(const std::wstring& name);
    void EndGroup();
    void AddEdit(const std::wstring& name, const std::wstring& value, EFlag flag);
    void AddFileOrFolder(const std::wstring& name, const std::wstring& value, const std::wstring& filter,
                         bool isFolder);
    void AddList(const std::wstring& name, const std::wstring& value, const std::vector<std::wstring>& choices,
                 EFlag flag);
    /// Any non-zero value is written as checked.
    void AddCheckBox(const std::wstring& name, int value);
    /// Writes everything after the last row.
    void Finish();

private:
    std::wstring& m_out;
};
