/*
 * Opens real files in the host's editors, types into them with simulated keys and compares the
 * bytes on the disk or the text shown. The fixture opens a file through the document manager and
 * then looks it up by its path, so a test works on the very document the host holds. Saves are
 * checked byte by byte for line breaks, marks and encodings, and also for files that cannot be
 * saved. The last two tests change a file behind the editor's back and check when the new content
 * may be shown.
 */
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Each test has its own folder but works on the host's one document manager. TearDown runs before
// the members are destroyed, so the documents are closed while their files are still there.
class Documents : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_host.MainFrame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host.MainFrame()));
    }
    void TearDown() override { m_host.Documents().CloseAll(false); }

    // Replaces a file that exists already. The bytes are on the disk when this returns, because
    // the QFile closes at the end of the scope. A folder within the name must exist beforehand.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The marker text for a file that cannot be opened keeps it from being mistaken for an empty
    // one.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Gives null if the host has no document for the path after the attempt, so callers check
    // before using it. A file that is open already gives its existing document.
    CTextDocument* Open(const QString& path)
    {
        m_host.Documents().OpenDocument(path.toStdWString(), 0, 1);
        return m_host.Documents().Find(path);
    }

    CHostApplication& m_host = *CHostApplication::Instance();
    QTemporaryDir m_folder;
};

/// What the person does in the editor, as keys.
void TypeAtEnd(QPlainTextEdit* editor, const QString& text)
{
    // Ctrl+End puts the cursor at the end of the whole text, wherever it stood before.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

void TypeAtStart(QPlainTextEdit* editor, const QString& text)
{
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

// Return makes a break inside the editor; which bytes it becomes in the file is decided by the
// save.
void NewLineAtEnd(QPlainTextEdit* editor, const QString& text)
{
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, text);
}

} // namespace

TEST_F(Documents, ASaveChangesOnlyWhatThePersonEdited)
{
    struct SCase {
        const char* what;
        QByteArray before;
        std::function<void(QPlainTextEdit*)> edit;
        QByteArray after;
    };
    // In the mixed case one LF stands against two CRLF, so Return adds CRLF while the lone LF
    // stays: "a\nb\r\nc\r\n" ends up with "\r\nd" behind it. The UTF-16 texts give their length
    // because they contain zero bytes, at which a plain literal would end. The no-break space
    // literals are split before the "b", which the compiler would otherwise read as one more hex
    // digit.
    const SCase cases[] = {
        {"CRLF", "a\r\nb\r\n", [](auto* e) { NewLineAtEnd(e, "c"); }, "a\r\nb\r\n\r\nc"},
        {"mixed breaks take the most common", "a\nb\r\nc\r\n", [](auto* e) { NewLineAtEnd(e, "d"); },
         "a\nb\r\nc\r\n\r\nd"},
        {"lone CR", "a\rb", [](auto* e) { TypeAtEnd(e, "c"); }, "a\rbc"},
        {"byte-order mark", "\xEF\xBB\xBFhello\n", [](auto* e) { TypeAtStart(e, "X"); }, "\xEF\xBB\xBFXhello\n"},
        {"no-break space",
         "a\xC2\xA0"
         "b\n",
         [](auto* e) { TypeAtEnd(e, "c"); },
         "a\xC2\xA0"
         "b\nc"},
        {"bytes that are no UTF-8", "caf\xE9 ok\n", [](auto* e) { TypeAtEnd(e, "!"); }, "caf\xE9 ok\n!"},
        {"bytes that are no UTF-8, edit before them", "caf\xE9 ok\n", [](auto* e) { TypeAtStart(e, "X"); },
         "Xcaf\xE9 ok\n"},
        {"UTF-16 with its mark", QByteArray("\xFF\xFEh\0i\0", 6), [](auto* e) { TypeAtEnd(e, "!"); },
         QByteArray("\xFF\xFEh\0i\0!\0", 8)},
        {"characters outside the first plane", "\xF0\x9F\x98\x80x", [](auto* e) { TypeAtEnd(e, "y"); },
         "\xF0\x9F\x98\x80xy"},
    };
    int number = 0;
    for (const SCase& item : cases) {
        SCOPED_TRACE(item.what);
        // A file name of its own for each case keeps a case from meeting the document or the bytes
        // of the one before.
        const QString path = Write(QString("case%1.txt").arg(++number), item.before);
        CTextDocument* document = Open(path);
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->IsReadOnly());
        int saved = 0;
        document->sigSaved.connect([&](QB::SDK::IDocument*) { ++saved; });
        item.edit(document->Editor());
        // Proves that the keys reached the editor; without an edit, a save that did nothing could
        // pass for some cases.
        ASSERT_TRUE(document->IsModified());
        ASSERT_TRUE(m_host.Documents().Save(document));
        EXPECT_EQ(Read(path), item.after);
        EXPECT_EQ(saved, 1);
        EXPECT_FALSE(document->IsModified());
        // A second edit works from the new bytes.
        TypeAtEnd(document->Editor(), "2");
        ASSERT_TRUE(m_host.Documents().Save(document));
        // Compares no more than the earlier bytes, since the added "2" takes a different number of
        // bytes by encoding, two of them in UTF-16.
        EXPECT_EQ(Read(path).left(item.after.size()), item.after);
        m_host.Documents().Close(document, false);
    }
}

TEST_F(Documents, AFileThatCannotBeKeptAsItIsOpensReadOnly)
{
    // The length is given because the second byte is zero and would end the literal there.
    const QByteArray bytes("a\0b\n", 4);
    const QString path = Write("zero.bin", bytes);
    CTextDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsReadOnly());
    TypeAtEnd(document->Editor(), "x");
    QString error;
    EXPECT_FALSE(document->Save(error));
    EXPECT_EQ(Read(path), bytes);
}

TEST_F(Documents, AFailedSaveKeepsWhatWasThereAndFiresNoSignal)
{
    const QString path = Write("page.html", "<p>old</p>\n");
    CTextDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    int saved = 0;
    document->sigSaved.connect([&](QB::SDK::IDocument*) { ++saved; });
    // Something else now stands where the file was, and nothing may replace it.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    // With a file inside, the folder cannot simply be replaced by a file that is renamed over it.
    Write("page.html/kept.txt", "kept");
    TypeAtEnd(document->Editor(), "new");
    QString error;
    EXPECT_FALSE(document->Save(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Read(path + "/kept.txt"), "kept");
    // The edit still counts as unsaved, so it can be saved again later.
    EXPECT_TRUE(document->IsModified());
}

TEST_F(Documents, OpeningAgainShowsTheNewContentUnlessThereAreUnsavedEdits)
{
    const QString path = Write("index.html", "one\n");
    int opened = 0;
    // Ends the connection with the test. The host lives on, and the slot writes to a local
    // variable.
    const boost::signals2::scoped_connection counting =
        m_host.sigDocumentOpened.connect([&](QB::SDK::IDocument*) { ++opened; });
    CTextDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    Write("index.html", "two\n");
    EXPECT_EQ(Open(path), document);
    // Without unsaved edits, opening again loads the file anew into the same document.
    EXPECT_EQ(document->ShownText(), "two\n");
    TypeAtEnd(document->Editor(), "mine");
    Write("index.html", "three\n");
    EXPECT_EQ(Open(path), document);
    // Now there is an edit, so "three" on the disk does not replace it. Three calls of Open still
    // count as one opening.
    EXPECT_EQ(document->ShownText(), "two\nmine");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m_host.Documents().Documents().size(), 1u);
}

TEST_F(Documents, TheMonitorShowsChangesFromOutsideButNotDuringAnOperation)
{
    const QString path = Write("style.css", "a {}\n");
    CTextDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    Write("style.css", "b {}\n");
    // The change is reported through the event loop, so the test has to keep it turning.
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->ShownText() == "b {}\n"; }));

    QB::SDK::IFileMonitor* monitor = m_host.GetFileMonitor();
    monitor->BeginFileOperation(path.toStdWString());
    Write("style.css", "c {}\n");
    // Reports the change by hand, so that a notice surely arrives during the operation whatever
    // the pace of the file system.
    m_host.Documents().Monitor().OnChanged(path);
    EXPECT_EQ(document->ShownText(), "b {}\n");
    monitor->EndFileUpload(path.toStdWString());
    // There is no wait before this check, so the held-back change has to be shown within
    // EndFileUpload itself.
    EXPECT_EQ(document->ShownText(), "c {}\n");
}
