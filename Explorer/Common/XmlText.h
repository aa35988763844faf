#pragma once

#include <string>
#include <vector>

struct SXmlEntity {
    wchar_t character;
    std::wstring text;
};

/// The five entities of XML and the HTML names of the Latin-1 characters and a few more.
const std::vector<SXmlEntity>& GetXmlEntityTable();

/// Replaces every character of the table with its entity.
std::wstring EscapeXmlText(const std::wstring& text);
void EscapeXmlTextInPlace(std::wstring& text);
