#include "Lib/XML/QBXMLFormatter.h"

#include <QBuffer>

namespace QB::XML {

CQBXMLFormatter::CQBXMLFormatter(const QXmlQuery& query, QBuffer* buffer, std::vector<std::wstring>* results)
    : QXmlFormatter(query, buffer), m_buffer(buffer), m_results(results)
{
}

void CQBXMLFormatter::startElement(const QXmlName& name)
{
    ++m_depth;
    QXmlFormatter::startElement(name);
}

void CQBXMLFormatter::endElement()
{
    QXmlFormatter::endElement();
    if (--m_depth != 0)
        return;
    m_buffer->close();
    m_results->push_back(QString::fromUtf8(m_buffer->data()).trimmed().toStdWString());
    m_buffer->setData(QByteArray());
    m_buffer->open(QIODevice::ReadWrite);
}

} // namespace QB::XML
