/*
 * Writes a property list as XML by appending to the string given to the constructor. The
 * constructor writes the opening, the Add methods write one element each, and Finish closes the
 * list. BeginGroup and EndGroup may enclose elements. Neither order nor nesting is checked, so the
 * caller must pair the calls and finish last.
 */
#include "Explorer/Common/PropertyListWriter.h"

#include "Explorer/Common/XmlText.h"

// The grid's reader is particular: the blanks around "=" and the line breaks differ between the elements on purpose.

namespace {

std::wstring Quoted(const std::wstring& text)
{
    // Escaping happens here, so callers pass raw text; text escaped beforehand would be escaped
    // twice.
    return L'"' + EscapeXmlText(text) + L'"';
}

std::wstring Attributes(const std::wstring& name, const std::wstring& value)
{
    // The name serves as the description too: "Port Number" with 21 gives name "Port Number",
    // value "21" and description "Port Number".
    return L" name = " + Quoted(name) + L" value = " + Quoted(value) + L" description = " + Quoted(name);
}

std::wstring FlagAttribute(CPropertyListWriter::EFlag flag)
{
    if (flag == CPropertyListWriter::EFlag::None)
        return {};
    // Any flag besides None and ReadOnly is written as a password, so a further flag needs its own
    // branch.
    return flag == CPropertyListWriter::EFlag::ReadOnly ? L" readonly = \"true\"" : L" password = \"true\"";
}

} // namespace

CPropertyListWriter::CPropertyListWriter(std::wstring& out, const std::wstring& title) : m_out(out)
{
    m_out += L"<properties>\r\n<headercombo value = " + Quoted(title) + L">\r\n</headercombo>\r\n<proplist>\r\n";
}

void CPropertyListWriter::BeginGroup(const std::wstring& name)
{
    // A group is an element without a type and with an empty value, left open for its members
    // until EndGroup.
    m_out += L"<prop" + Attributes(name, {}) + L">\r\n";
}

void CPropertyListWriter::EndGroup()
{
    m_out += L"</prop>";
}

void CPropertyListWriter::AddEdit(const std::wstring& name, const std::wstring& value, EFlag flag)
{
    m_out += L"<prop type=\"edit\"" + Attributes(name, value) + FlagAttribute(flag) + L"/>\r\n";
}

void CPropertyListWriter::AddFileOrFolder(const std::wstring& name, const std::wstring& value,
                                          const std::wstring& filter, bool isFolder)
{
    // The folder attribute is left out for a file rather than written as false.
    m_out += L"<prop type = \"file_folder_edit\"" + Attributes(name, value) + L" filter=" + Quoted(filter) +
             (isFolder ? L" folder = \"true\"" : L"") + L"/>\r\n";
}

void CPropertyListWriter::AddList(const std::wstring& name, const std::wstring& value,
                                  const std::vector<std::wstring>& choices, EFlag flag)
{
    m_out += L"<prop type=\"list\"" + Attributes(name, value) + FlagAttribute(flag) + L">\r\n";
    // The value is not compared with the choices, so one that is missing among them is still
    // written.
    for (const std::wstring& choice : choices)
        m_out += L"<item value = " + Quoted(choice) + L"/>";
    m_out += L"</prop>";
}

void CPropertyListWriter::AddCheckBox(const std::wstring& name, int value)
{
    // Any non-zero number counts as checked, so 5 is written as "1".
    m_out += L"<prop type=\"checkbox\"" + Attributes(name, value ? L"1" : L"0") + L"/>\r\n";
}

void CPropertyListWriter::Finish()
{
    m_out += L"</proplist>\r\n</properties>";
}
