#pragma once

#include <QFile>
#include <QString>
#include <QXmlQuery>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractMessageHandler;

/// Runs XQuery expressions on one document. Calling thread only.
///
/// Documents may use named entities beyond the five of XML, as long as they were declared with SetEntities: they are
/// resolved before the document is parsed. Every failure to read the document or to run a query throws
/// QB::XML::CXmlError.
class CXMLParser {
public:
    CXMLParser();
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;
    ~CXMLParser();

    /// By entity name without "&" and ";". Applies to documents opened afterwards.
    void SetEntities(std::map<QString, QChar> entities);
    /// isPath 0: the text is the document; otherwise it names the file. An empty text does nothing.
    void Open(const std::wstring& text, int isPath);
    /// Makes $name stand for the value in later queries, so that the value never becomes part of a query's text.
    void BindVariable(const std::wstring& name, const std::wstring& value);
    /// Appends the results to out. asStrings non-zero: the string value of each item; 0: each top-level element as
    /// serialised XML.
    void Query(std::vector<std::wstring>& out, const std::wstring& xquery, int asStrings);

private:
    void SetFocus();

    QFile m_file;
    QString m_text;
    QXmlQuery m_query;
    std::map<QString, QChar> m_entities;
    std::unique_ptr<QAbstractMessageHandler> m_messages;
};
