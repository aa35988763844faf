#pragma once

#include <QXmlFormatter>

#include <string>
#include <vector>

class QBuffer;

namespace QB::XML {

/// Serialises a query's result and hands on each top-level element as a string of its own.
class CQBXMLFormatter : public QXmlFormatter {
public:
    /// The buffer must be open for reading and writing; neither it nor the list is owned.
    CQBXMLFormatter(const QXmlQuery& query, QBuffer* buffer, std::vector<std::wstring>* results);

    void startElement(const QXmlName& name) override;
    void endElement() override;

private:
    QBuffer* m_buffer;
    int m_depth = 0;
    std::vector<std::wstring>* m_results;
};

} // namespace QB::XML
