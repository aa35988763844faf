#include "Lib/XML/XMLParser.h"

#include "Lib/XML/QBXMLFormatter.h"
#include "Lib/XML/XmlError.h"

#include <QAbstractMessageHandler>
#include <QBuffer>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUrl>

namespace {

constexpr char kSourcePath[] = "Lib/XML/XMLParser";

// Keeps the last complaint of the query engine for the error text instead of printing it.
class CMessageCollector : public QAbstractMessageHandler {
public:
    QString Take() { return std::exchange(m_last, QString()); }

protected:
    void handleMessage(QtMsgType type, const QString& description, const QUrl&, const QSourceLocation&) override
    {
        if (type != QtDebugMsg)
            m_last = QString(description).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }

private:
    QString m_last;
};

bool IsEntityNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'-' || character == u'.';
}

// The query engine knows only the five entities of XML, so the others become character references. Names it knows,
// character references and names that were not declared are left for the parser.
QString ResolveNamedEntities(const QString& text, const std::map<QString, QChar>& entities)
{
    if (entities.empty())
        return text;
    QString resolved;
    resolved.reserve(text.size());
    int from = 0;
    for (int ampersand = text.indexOf(u'&'); ampersand >= 0; ampersand = text.indexOf(u'&', from)) {
        int end = ampersand + 1;
        while (end < text.size() && IsEntityNameCharacter(text.at(end)))
            ++end;
        resolved += text.midRef(from, ampersand - from);
        const auto entity = end < text.size() && text.at(end) == u';'
                                ? entities.find(text.mid(ampersand + 1, end - ampersand - 1))
                                : entities.end();
        if (entity == entities.end()) {
            resolved += u'&';
            from = ampersand + 1;
        } else {
            resolved += QStringLiteral("&#%1;").arg(entity->second.unicode());
            from = end + 1;
        }
    }
    resolved += text.midRef(from);
    return resolved;
}

// The text is decoded already, so the encoding that its declaration names no longer holds; the parser would take it
// at its word and misread the text.
QString WithoutDeclaration(QString text)
{
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("<?xml"))) {
        const int end = text.indexOf(QLatin1String("?>"));
        text.remove(0, end < 0 ? text.size() : end + 2);
    }
    return text;
}

} // namespace

CXMLParser::CXMLParser() : m_messages(std::make_unique<CMessageCollector>())
{
    m_query.setMessageHandler(m_messages.get());
}

CXMLParser::~CXMLParser()
{
    if (m_file.isOpen())
        m_file.close();
}

void CXMLParser::SetEntities(std::map<QString, QChar> entities)
{
    m_entities = std::move(entities);
}

void CXMLParser::Open(const std::wstring& text, int isPath)
{
    if (text.empty())
        return;
    if (!isPath) {
        m_text = QString::fromStdWString(text);
        SetFocus();
        return;
    }
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(QString::fromStdWString(text));
    if (!m_file.open(QIODevice::ReadOnly))
        throw QB::XML::CXmlError(L"Cannot open xml file", 118, kSourcePath);
    const QByteArray bytes = m_file.readAll();
    m_text = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForMib(106))->toUnicode(bytes);
    SetFocus();
}

void CXMLParser::BindVariable(const std::wstring& name, const std::wstring& value)
{
    m_query.bindVariable(QString::fromStdWString(name), QVariant(QString::fromStdWString(value)));
}

void CXMLParser::Query(std::vector<std::wstring>& out, const std::wstring& xquery, int asStrings)
{
    auto* messages = static_cast<CMessageCollector*>(m_messages.get());
    const auto fail = [&] {
        throw QB::XML::CXmlError(L"Query failed: " + messages->Take().toStdWString(), __LINE__, kSourcePath);
    };
    if (asStrings) {
        m_query.setQuery(QString::fromStdWString(xquery) + QStringLiteral("/string()"), QUrl());
        QStringList results;
        if (!m_query.isValid() || !m_query.evaluateTo(&results))
            fail();
        for (const QString& result : results)
            out.push_back(result.toStdWString());
        return;
    }
    m_query.setQuery(QString::fromStdWString(xquery), QUrl());
    if (!m_query.isValid())
        fail();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QB::XML::CQBXMLFormatter formatter(m_query, &buffer, &out);
    if (!m_query.evaluateTo(&formatter))
        fail();
}

void CXMLParser::SetFocus()
{
    auto* messages = static_cast<CMessageCollector*>(m_messages.get());
    messages->Take();
    if (!m_query.setFocus(ResolveNamedEntities(WithoutDeclaration(m_text), m_entities)))
        throw QB::XML::CXmlError(L"Cannot read xml document: " + messages->Take().toStdWString(), __LINE__,
                                 kSourcePath);
}
