/*
 * Converts between a ten-character permission text and a mode whose decimal digits are the octal
 * ones. Both directions walk the same table of nine places, so its order must match the order of
 * the characters.
 */
#include "Explorer/Common/Permissions.h"

#include "Lib/Strings.h"

namespace {

constexpr size_t kTextLength = 10;

/// One of the nine places behind the type character. An execute place also shows a special bit: in lower case with the
/// execute bit, in upper case without it.
struct SPlace {
    wchar_t letter;
    int weight;
    int specialWeight = 0;
    wchar_t specialLetter = 0;
};

constexpr SPlace kPlaces[] = {
    {L'r', 400}, {L'w', 200}, {L'x', 100, 4000, L's'}, // owner
    {L'r', 40},  {L'w', 20},  {L'x', 10, 2000, L's'},  // group
    {L'r', 4},   {L'w', 2},   {L'x', 1, 1000, L't'},   // others
};

bool Take(int& rest, int weight)
{
    // Weight 0 marks a place without a special bit. Without this test such a place would count as
    // having one.
    if (weight == 0 || rest < weight)
        return false;
    rest -= weight;
    return true;
}

/// What the character adds to the mode, or -1.
int WeightOf(wchar_t character, const SPlace& place)
{
    if (character == place.letter)
        return place.weight;
    if (character == L'-' || character == L'\0')
        return 0;
    // Either letter is accepted at any execute place, and the place alone decides which special
    // bit is added.
    if (place.specialWeight && (character == L's' || character == L't'))
        return place.weight + place.specialWeight;
    if (place.specialWeight && (character == L'S' || character == L'T'))
        return place.specialWeight;
    return -1;
}

} // namespace

int PermissionBit(const std::wstring& permissions, int index)
{
    if (permissions.size() != kTextLength)
        return -1;
    const wchar_t character = permissions.at(index);
    // Index 0 is the type character, so the places run from 1 to 9, and a larger index makes at()
    // throw. S and T count as unset because they show a special bit without execute.
    return character != L'-' && character != L'S' && character != L'T';
}

std::wstring ModeToPermissions(int mode, int isFolder, int radix)
{
    if (mode < 0)
        return kNoPermissions;
    // Writing the number in the radix and reading it back as decimal unifies both forms: 493 with
    // radix 8 becomes 755, and 755 with radix 10 stays.
    const int code = WStringToInt(IntToWString(mode, radix), 10);
    int rest = code % 1000;
    int special = code - rest;

    std::wstring text(1, isFolder ? L'd' : L'-');
    // For 4755, rest is 755 and special 4000. The owner's execute place takes 100 and 4000 and
    // becomes "s", giving "-rwsr-xr-x" for a file.
    for (const SPlace& place : kPlaces) {
        const bool isSet = Take(rest, place.weight);
        if (Take(special, place.specialWeight))
            text += isSet ? place.specialLetter : static_cast<wchar_t>(QChar::toUpper(place.specialLetter));
        else
            text += isSet ? place.letter : L'-';
    }
    const bool isOctal = IntToWString(code % 1000).find_first_of(L"89") == std::wstring::npos;
    return isOctal ? text : kNoPermissions;
}

int PermissionsToMode(const std::wstring& permissions, int isFolder)
{
    if (permissions.size() != kTextLength || permissions[0] != (isFolder ? L'd' : L'-'))
        return -1;
    int mode = 0;
    size_t index = 1;
    for (const SPlace& place : kPlaces) {
        const int weight = WeightOf(permissions[index++], place);
        if (weight < 0)
            return -1;
        // "drwxr-sr-x" adds 700 for the owner, 40 and 2010 for the group and 5 for others, which
        // makes 2755.
        mode += weight;
    }
    return mode;
}
