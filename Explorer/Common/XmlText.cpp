#include "Explorer/Common/XmlText.h"

#include <algorithm>

const std::vector<SXmlEntity>& GetXmlEntityTable()
{
    static const std::vector<SXmlEntity> table = {
        {38, L"&amp;"},     {39, L"&apos;"},    {60, L"&lt;"},       {62, L"&gt;"},      {34, L"&quot;"},
        {174, L"&reg;"},    {8482, L"&trade;"}, {169, L"&copy;"},    {160, L"&nbsp;"},   {161, L"&iexcl;"},
        {162, L"&cent;"},   {163, L"&pound;"},  {164, L"&curren;"},  {165, L"&yen;"},    {166, L"&brvbar;"},
        {167, L"&sect;"},   {168, L"&uml;"},    {170, L"&ordf;"},    {171, L"&laquo;"},  {172, L"&not;"},
        {175, L"&macr;"},   {176, L"&deg;"},    {177, L"&plusmn;"},  {178, L"&sup2;"},   {179, L"&sup3;"},
        {180, L"&acute;"},  {181, L"&micro;"},  {182, L"&para;"},    {183, L"&middot;"}, {184, L"&cedil;"},
        {185, L"&sup1;"},   {186, L"&ordm;"},   {187, L"&raquo;"},   {188, L"&frac14;"}, {189, L"&frac12;"},
        {190, L"&frac34;"}, {191, L"&iquest;"}, {192, L"&Agrave;"},  {193, L"&Aacute;"}, {194, L"&Acirc;"},
        {195, L"&Atilde;"}, {196, L"&Auml;"},   {197, L"&Aring;"},   {198, L"&AElig;"},  {199, L"&Ccedil;"},
        {200, L"&Egrave;"}, {201, L"&Eacute;"}, {202, L"&Ecirc;"},   {203, L"&Euml;"},   {204, L"&Igrave;"},
        {205, L"&Iacute;"}, {206, L"&Icirc;"},  {207, L"&Iuml;"},    {208, L"&ETH;"},    {209, L"&Ntilde;"},
        {210, L"&Ograve;"}, {211, L"&Oacute;"}, {212, L"&Ocirc;"},   {213, L"&Otilde;"}, {214, L"&Ouml;"},
        {215, L"&times;"},  {216, L"&Oslash;"}, {217, L"&Ugrave;"},  {218, L"&Uacute;"}, {219, L"&Ucirc;"},
        {220, L"&Uuml;"},   {221, L"&Yacute;"}, {222, L"&THORN;"},   {223, L"&szlig;"},  {224, L"&agrave;"},
        {225, L"&aacute;"}, {226, L"&acirc;"},  {227, L"&atilde;"},  {228, L"&auml;"},   {229, L"&aring;"},
        {230, L"&aelig;"},  {231, L"&ccedil;"}, {232, L"&egrave;"},  {233, L"&eacute;"}, {234, L"&ecirc;"},
        {235, L"&euml;"},   {236, L"&igrave;"}, {237, L"&iacute;"},  {238, L"&icirc;"},  {239, L"&iuml;"},
        {240, L"&eth;"},    {241, L"&ntilde;"}, {242, L"&ograve;"},  {243, L"&oacute;"}, {244, L"&ocirc;"},
        {245, L"&otilde;"}, {246, L"&ouml;"},   {247, L"&divide;"},  {248, L"&oslash;"}, {249, L"&ugrave;"},
        {250, L"&uacute;"}, {251, L"&ucirc;"},  {252, L"&uuml;"},    {253, L"&yacute;"}, {254, L"&thorn;"},
        {255, L"&yuml;"},   {402, L"&fnof;"},   {8240, L"&permil;"}, {8364, L"&euro;"},
    };
    return table;
}

std::wstring EscapeXmlText(const std::wstring& text)
{
    const std::vector<SXmlEntity>& table = GetXmlEntityTable();
    std::wstring escaped;
    for (const wchar_t character : text) {
        const auto entity = std::find_if(table.begin(), table.end(),
                                         [&](const SXmlEntity& candidate) { return candidate.character == character; });
        if (entity == table.end())
            escaped += character;
        else
            escaped += entity->text;
    }
    return escaped;
}

void EscapeXmlTextInPlace(std::wstring& text)
{
    text = EscapeXmlText(text);
}
