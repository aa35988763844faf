/*
 * Gives the explorer its own family of exceptions, told apart by type and carrying a message set
 * at construction. As the root stands outside std::exception, a handler for that type lets them
 * pass, so they need a catch clause of their own, by reference to keep the derived type. NotNull
 * and CheckNotEmpty turn a bad argument into one of them at the point of use.
 */
#pragma once

#include <string>

/// The root of the explorer's own exceptions. It is no std::exception.
class CBaseException {
public:
    explicit CBaseException(std::wstring message) : m_message(std::move(message)) {}
    CBaseException(const CBaseException&) = default;
    virtual ~CBaseException() = default;

    // The pointer leads to the exception's own text, so copy the text if it must outlive the
    // exception.
    virtual const std::wstring* GetMessage() const { return &m_message; }

private:
    std::wstring m_message;
};

class CNullException : public CBaseException {
public:
    CNullException() : CBaseException(L"NULL Exception") {}
};

class CEmptyStringException : public CBaseException {
public:
    CEmptyStringException() : CBaseException(L"Empty String Exception") {}
};

class CFunctionCannotUseHereException : public CBaseException {
public:
    CFunctionCannotUseHereException() : CBaseException(L"Function Cannot Use Here Exception") {}
};

class CMenuCannotBeShown : public CBaseException {
public:
    CMenuCannotBeShown() : CBaseException(L"Menu can't be shown here!") {}
};

class COutOfRangeException : public CBaseException {
public:
    COutOfRangeException() : CBaseException(L"Out Of Range Exception") {}
};

class CListIsEmptyException : public CBaseException {
public:
    CListIsEmptyException() : CBaseException(L"ListIsEmpty") {}
};

class CNotFolderException : public CBaseException {
public:
    // The path becomes part of the message, so a missing "/pub" reads "Cannot Find Folder: /pub".
    explicit CNotFolderException(const std::wstring& path) : CBaseException(L"Cannot Find Folder: " + path) {}
};

class CUnknownClientTypeException : public CBaseException {
public:
    CUnknownClientTypeException() : CBaseException(L"Unknown Inet Client type Exception") {}
};

class CNotFoundSlashInStringException : public CBaseException {
public:
    CNotFoundSlashInStringException() : CBaseException(L"NotFoundSlashInString") {}
};

/// Gives the pointer back, or throws CNullException.
template <class T>
T* NotNull(T* pointer)
{
    if (!pointer)
        throw CNullException();
    // Returning the pointer lets a call be wrapped and dereferenced in one expression.
    return pointer;
}

/// Throws CEmptyStringException for an empty text.
inline void CheckNotEmpty(const std::wstring& text)
{
    if (text.empty())
        throw CEmptyStringException();
}
