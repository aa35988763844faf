/*
 * Drives the host's services through the interfaces a component uses and checks the outcome on the
 * concrete widgets, with simulated keys and clicks where a person would act. Most tests run on a
 * fixture that supplies m_host and m_frame. Work from other threads may reach the widgets only
 * through the event loop, so such checks wait with qWaitFor, which keeps events running. The tests
 * of the text lookup and of the upload hold need no window.
 */
#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/HostServices.h"
#include "Host/MainFrame.h"
#include "Host/OutputPane.h"
#include "Host/Preferences.h"
#include "Host/Progress.h"
#include "Host/PropertyGrid.h"
#include "Host/SettingsStore.h"
#include "tests/host/ShownFrame.h"

#include "SDK/Lexicore.h"
#include "SDK/OutputPane.h"
#include "SDK/Preferences.h"
#include "SDK/StopHold.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <set>
#include <thread>

using namespace QB::SDK;

namespace {

using Services = CShownFrameTest;

} // namespace

TEST_F(Services, TheOutputPaneTakesLinesFromAnyThreadAsPlainTextWithTheirLevelsApart)
{
    COutputPane& pane = m_frame.OutputPane();
    // The pane may already hold lines, so later counts are relative to this one.
    const int before = pane.count();
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> workers;
    workers.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
        // The number is captured by value, because the loop variable changes while the worker
        // runs.
        workers.emplace_back([thread] {
            IOutputPane* output = CHostApplication::Instance()->GetMainFrame()->GetOutputPane();
            for (int line = 0; line < kLines; ++line)
                output->AddMessage(L"worker " + std::to_wstring(thread) + L" line " + std::to_wstring(line), 2);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // join() runs no events, so lines that are passed on through the event loop can only appear
    // during this wait. Expected are 4 * 200 = 800 new rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.count() == before + kThreads * kLines; }));

    const int levels[] = {LevelNote, LevelError, LevelProgress, LevelSuccess};
    for (const int level : levels)
        pane.AddMessage(L"<b>web</b> & \"server\"", level);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.count() == before + kThreads * kLines + 4; }));
    // A set drops duplicates, so it reaches four entries only if each of the four levels has a
    // colour of its own.
    std::set<QRgb> colours;
    for (int row = pane.count() - 4; row < pane.count(); ++row) {
        const QListWidgetItem* item = pane.item(row);
        // Only the end is compared, as the pane may put text before the message. The tags must
        // still be there as typed.
        EXPECT_TRUE(item->text().endsWith("<b>web</b> & \"server\""));
        colours.insert(item->foreground().color().rgb());
    }
    EXPECT_EQ(colours.size(), 4u);
    // The last four rows follow the order of the levels array, so count - 3 is the second of them,
    // LevelError.
    EXPECT_TRUE(pane.item(pane.count() - 3)->text().startsWith("Error"));
    pane.AddMessage(L"230-Welcome\r\n230 Logged in", LevelProgress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.count() == before + kThreads * kLines + 5; }));
    // One message stays one row: the line break "\r\n" turns into a single space.
    EXPECT_EQ(pane.item(pane.count() - 1)->text(), "230-Welcome 230 Logged in");
}

TEST_F(Services, ProgressRunsFromAnyThreadAndCancelStaysUntilReset)
{
    CProgress& progress = m_frame.Progress();
    std::thread worker([] {
        IProgress* shown = CHostApplication::Instance()->GetMainFrame()->GetProgress();
        shown->Start(100, 1, L"Uploading index.html");
        shown->SetPercent(40);
    });
    worker.join();
    // Read straight after join(), before any events have run, so the running state must not depend
    // on the event loop. The button's visibility may, hence the wait below.
    EXPECT_EQ(progress.IsRunning(), 1);
    EXPECT_EQ(progress.IsCancelled(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.CancelButton()->isVisible(); }));
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(progress.IsCancelled(), 1);
    // Neither the end of this run nor the start of the next clears the cancel; a transfer that
    // follows starts out cancelled until Reset() is called.
    progress.End();
    progress.Start(10, 1, L"next");
    EXPECT_EQ(progress.IsCancelled(), 1);
    progress.Reset();
    EXPECT_EQ(progress.IsCancelled(), 0);
    // Closes the run started as "next", so that each Start has its End and the bar can hide.
    progress.End();
    EXPECT_EQ(progress.IsRunning(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isVisible(); }));
}

TEST_F(Services, PreferencesLastFromOneRunToTheNextAndReadFromAnyThread)
{
    IPreferenceManager* preferences = m_host.GetPreferenceManager();
    IPreferencePage* page = preferences->GetPage(L"FTP, SFTP/Settings");
    // Asking again with the same path must give the same page, not a second one.
    EXPECT_EQ(preferences->GetPage(L"FTP, SFTP/Settings"), page);
    page->SetCaption(0, L"Settings:");
    IPreferenceVariable* upload = preferences->AddBoolVariable(L"Test:AutoUpload", page, true, L"Upload", 0, -1, -1);
    IPreferenceVariable* extensions =
        preferences->AddStringVariable(L"Test:Exts", page, L"html;php", L"Extensions", 0, 0, -1, -1);
    EXPECT_TRUE(upload->GetBool(0, 0));
    EXPECT_EQ(extensions->GetString(), L"html;php");
    int changes = 0;
    // Adds one only if the signal hands over this very variable, so the count checks the argument
    // as well.
    const boost::signals2::scoped_connection counting =
        upload->sigChanged.connect([&](IPreferenceVariable* changed) { changes += changed == upload; });
    upload->SetBool(false, 0, 0);
    EXPECT_EQ(changes, 1);
    // Starts as the opposite of the expected value, so a read that did not take place would fail
    // the test.
    bool readInThread = true;
    std::thread reader([&] {
        readInThread =
            CHostApplication::Instance()->GetPreferenceManager()->GetVariable(L"Test:AutoUpload")->GetBool(0, 0);
    });
    reader.join();
    EXPECT_FALSE(readInThread);
    // An unknown key gives null, which callers have to check for.
    EXPECT_EQ(preferences->GetVariable(L"Test:Unknown"), nullptr);

    // The next run finds the stored value, not the default.
    CPreferenceManager nextRun(m_host.Settings());
    IPreferenceVariable* again =
        nextRun.AddBoolVariable(L"Test:AutoUpload", nextRun.GetPage(L"FTP, SFTP/Settings"), true, L"Upload", 0, -1, -1);
    EXPECT_FALSE(again->GetBool(0, 0));
}

TEST_F(Services, ThePropertyGridShowsEveryEditorKindAndHandsEditsToTheVariable)
{
    IPreferenceManager* preferences = m_host.GetPreferenceManager();
    IPropertyGrid* grid = m_host.GetPropertyGrid();
    IPropertySet* set = grid->CreatePropertySet(L"FTP Connection");
    // Creates a variable, labels its editor and puts it into the set under a group. The reference
    // captures are fine because the lambda is used only within this test.
    const auto add = [&](const std::wstring& key, const std::wstring& label, const std::wstring& group) {
        IPreferenceVariable* variable = preferences->CreateVariable(key);
        variable->GetEditor()->SetLabel(label);
        set->AddVariable(variable, group);
        return variable;
    };
    IPreferenceVariable* name = add(L"ftp:con_name", L"Connection Name", L"General");
    name->GetEditor()->SetReadOnly();
    name->SetString(L"<b>web</b>", 0, 0);
    IPreferenceVariable* host = add(L"ftp:host", L"*Host Name", L"General");
    IPreferenceVariable* port = add(L"ftp:port", L"Port", L"General");
    port->GetEditor()->SetNumeric();
    IPreferenceVariable* passive = add(L"ftp:passive", L"Passive Mode", L"General");
    passive->GetEditor()->SetCheckBox();
    IPreferenceVariable* type = add(L"ftp:type", L"Transfer Type", L"General");
    type->GetEditor()->SetList({L"Binary", L"ASCII", L"Auto"}, 0);
    type->SetString(L"Binary", 0, 0);
    IPreferenceVariable* folder = add(L"ftp:folder", L"Local Folder", L"Folders");
    folder->GetEditor()->SetFolderChooser(0);
    IPreferenceVariable* key = add(L"ftp:key", L"Private Key", L"Folders");
    key->GetControl()->SetFileChooser(L"*", L"*");
    IPreferenceVariable* password = add(L"ftp:password", L"Password", L"General");
    password->GetEditor()->SetPasswordChar(42);
    password->SetPassword(1);
    password->SetString(L"s3cret", 0, 0);
    IPreferenceVariable* mode = add(L"ftp:mode", L"Mode", L"General");
    mode->GetEditor()->SetAvailable(0);

    grid->ShowPropertySet(set);
    grid->ShowOptions(0);
    EXPECT_EQ(grid->GetActivePropertySet(), set);
    CPropertyGrid& own = m_host.PropertyGrid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }));

    // qobject_cast gives null for another widget type, so the check after it also proves which
    // kind of editor the grid chose.
    auto* nameEdit = qobject_cast<QLineEdit*>(own.EditorOf(L"ftp:con_name"));
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_TRUE(nameEdit->isReadOnly());
    EXPECT_EQ(nameEdit->text(), "<b>web</b>");
    EXPECT_FALSE(own.EditorOf(L"ftp:mode")->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(own.EditorOf(L"ftp:password"))->echoMode(), QLineEdit::Password);
    // A chooser's editor is not a line edit itself but a widget that contains one, so it is looked
    // up among the children.
    ASSERT_NE(own.EditorOf(L"ftp:folder")->findChild<QLineEdit*>(), nullptr);
    ASSERT_NE(own.EditorOf(L"ftp:key")->findChild<QLineEdit*>(), nullptr);

    // A change of the host name shows another set from inside its own signal, as the component does.
    IPropertySet* other = grid->CreatePropertySet(L"FTP File");
    int hostChanges = 0;
    // Both calls run while the Return key in the host name's editor is still being handled, so the
    // grid must cope with a switch of sets at that moment. Editors needed afterwards are fetched
    // again through EditorOf(), since a widget from before the switch may be gone.
    const boost::signals2::scoped_connection switching = host->sigChanged.connect([&](IPreferenceVariable*) {
        ++hostChanges;
        grid->ShowPropertySet(other);
        grid->ShowPropertySet(set);
    });
    auto* hostEdit = qobject_cast<QLineEdit*>(own.EditorOf(L"ftp:host"));
    ASSERT_NE(hostEdit, nullptr);
    hostEdit->setFocus();
    QTest::keyClicks(hostEdit, "example.org");
    QTest::keyClick(hostEdit, Qt::Key_Return);
    EXPECT_EQ(host->GetString(), L"example.org");
    // One edit counts once: switching the sets during the signal must not hand in the same text a
    // second time.
    EXPECT_EQ(hostChanges, 1);

    auto* portEdit = qobject_cast<QLineEdit*>(own.EditorOf(L"ftp:port"));
    portEdit->setFocus();
    // The numeric editor refuses the x and keeps the digits, so "2x1" ends up as 21.
    QTest::keyClicks(portEdit, "2x1");
    QTest::keyClick(portEdit, Qt::Key_Return);
    EXPECT_EQ(port->GetString(), L"21");

    auto* passiveBox = qobject_cast<QCheckBox*>(own.EditorOf(L"ftp:passive"));
    ASSERT_NE(passiveBox, nullptr);
    // The click goes 4 pixels from the left edge, onto the box itself. A check box can be wider
    // than its label, and a click in the middle might then hit nothing.
    QTest::mouseClick(passiveBox, Qt::LeftButton, {}, QPoint(4, passiveBox->height() / 2));
    EXPECT_TRUE(passive->GetBool(0, 0));

    auto* typeBox = qobject_cast<QComboBox*>(own.EditorOf(L"ftp:type"));
    ASSERT_NE(typeBox, nullptr);
    typeBox->setFocus();
    // From Binary, the first entry, one step down is ASCII. The choice reaches the variable
    // without a Return.
    QTest::keyClick(typeBox, Qt::Key_Down);
    EXPECT_EQ(type->GetString(), L"ASCII");

    // A value set by the component shows in its editor.
    name->SetString(L"renamed", 0, 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(own.EditorOf(L"ftp:con_name"))->text(), "renamed");
    grid->ClearProperties();
    // Clearing removes the active set as well as the editors, so both lookups give null.
    EXPECT_EQ(grid->GetActivePropertySet(), nullptr);
    EXPECT_EQ(own.EditorOf(L"ftp:host"), nullptr);
}

TEST(Lexicore, GivesTheEnglishTextWhenThereIsNoTranslation)
{
    EXPECT_EQ(QB::Lexicore::CLexicore::LoadStr("Connection Name"), L"Connection Name");
}

TEST_F(Services, FindInFolderListsTheHitsAndOpensOneAtItsLine)
{
    QTemporaryDir folder;
    // Writes a file below the folder and makes its parent first, as css does not exist yet. The
    // QFile closes when the lambda ends, so the bytes are on disk before the search starts.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(folder.filePath(name)).absolutePath());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("index.html", "<html>\n<title>Welcome</title>\n");
    write("css/site.css", "/* welcome */\nbody {}\n");
    write("other.txt", "nothing here\n");
    CFindInFiles& find = m_host.FindInFiles();
    m_host.GetFindInFiles()->FindInFolder(folder.path().toStdWString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    QTest::keyClicks(find.Input(), "WELCOME");
    QTest::keyClick(find.Input(), Qt::Key_Return);
    // The capitals match both "Welcome" and "welcome", so case is ignored, and css/site.css is
    // found in a subfolder. other.txt has no match, which leaves two hits.
    ASSERT_EQ(find.Hits()->count(), 2);
    // The row is searched for, so the test does not depend on the order of the hits; -1 means not
    // found.
    int titleRow = -1;
    for (int row = 0; row < find.Hits()->count(); ++row) {
        if (find.Hits()->item(row)->text().contains("index.html:2: <title>"))
            titleRow = row;
    }
    ASSERT_GE(titleRow, 0);
    find.Hits()->setCurrentRow(titleRow);
    find.Hits()->setFocus();
    QTest::keyClick(find.Hits(), Qt::Key_Return);
    CTextDocument* opened = m_host.Documents().Find(folder.filePath("index.html"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Editor()->textCursor().blockNumber(), 1);
    find.close();
    // The temporary folder is deleted when the test ends, so the document opened from it is closed
    // first.
    m_host.Documents().CloseAll(false);
}

TEST_F(Services, TheSettingsDialogShowsThePagesAndAppliesOnOk)
{
    CPreferenceManager& preferences = m_host.Preferences();
    IPreferencePage* page = preferences.GetPage(L"FTP, SFTP/Settings");
    page->SetCaption(0, L"Settings:");
    IPreferenceVariable* ask =
        preferences.AddBoolVariable(L"Dialog:Ask", page, false, L"Ask before downloading again", 0, -1, -1);
    IPreferenceVariable* extensions =
        preferences.AddStringVariable(L"Dialog:Exts", page, L"html", L"Extensions", 0, 0, -1, -1);
    extensions->GetControl()->SetDescription(L"ASCII transfer type in Auto mode:", 1);
    int changes = 0;
    const boost::signals2::scoped_connection counting =
        extensions->sigChanged.connect([&](IPreferenceVariable*) { ++changes; });

    CPreferencesDialog dialog(preferences, &m_frame);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* check = nullptr;
    // Keeps the box whose label matches and passes over the others; check stays null if there is
    // none.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        check = box->text() == "Ask before downloading again" ? box : check;
    ASSERT_NE(check, nullptr);
    // The dialog names each line edit after the key of its variable, which is how it is found
    // here.
    auto* edit = dialog.findChild<QLineEdit*>("Dialog:Exts");
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    // A long list shows its start; a person who adds to it goes to its end first.
    EXPECT_EQ(edit->cursorPosition(), 0);
    edit->setFocus();
    // The cursor stands at 0, so without the End key the text would become ";phphtml".
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, ";php");
    // The dialog holds edits back: until it is accepted the variables keep their old values and no
    // signal is sent.
    EXPECT_FALSE(ask->GetBool(0, 0));
    EXPECT_EQ(changes, 0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ask->GetBool(0, 0));
    EXPECT_EQ(extensions->GetString(), L"html;php");
    // Four typed characters still make one change, because the text is handed over as a whole on
    // acceptance.
    EXPECT_EQ(changes, 1);
    // Accepting also writes the value to the settings store, under the variable's key.
    EXPECT_EQ(m_host.Settings().ReadString(L"Preferences", L"Dialog:Exts"), L"html;php");
}

TEST_F(Services, ClosingATabWithUnsavedEditsAsksFirst)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("edited.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    CDocumentManager& documents = m_host.Documents();
    documents.OpenDocument(path.toStdWString(), 0, 1);
    CTextDocument* document = documents.Find(path);
    ASSERT_NE(document, nullptr);
    // The cursor is at the start of the document, so the text becomes "new old".
    QTest::keyClicks(document->Editor(), "new ");

    // Close() does not return while its question is open, so the answer must be arranged
    // beforehand. The timer looks for a modal message box every 10 ms and presses the given
    // button. It stops before the click so that it answers only once, and uses deleteLater()
    // because it is still inside its own signal.
    const auto answerNextQuestion = [](QMessageBox::StandardButton button) {
        auto* poll = new QTimer(QCoreApplication::instance());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            poll->deleteLater();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        poll->start(10);
    };
    answerNextQuestion(QMessageBox::Cancel);
    EXPECT_FALSE(documents.Close(document, true));
    // After Cancel the very same document is still open, with its edits, and can be closed again
    // below.
    ASSERT_EQ(documents.Find(path), document);
    answerNextQuestion(QMessageBox::Save);
    EXPECT_TRUE(documents.Close(document, true));
    EXPECT_EQ(documents.Find(path), nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "new old\n");
}

// Two savers take and let go of the upload hold at the same moments: while either holds, the host may not stop.
TEST(FileTransferReason, SaysNoWhileAnyHoldIsTakenWhateverTheOrderOfTwoThreads)
{
    CFileTransferReason reason;
    EXPECT_EQ(reason.CanStop(), 1);
    std::atomic<bool> wrong{false};
    const auto saver = [&] {
        // The many rounds give the two threads a chance to overlap in different ways; a first
        // wrong answer ends both loops early.
        for (int round = 0; round < 200000 && !wrong; ++round) {
            reason.AddHold();
            // Between its own AddHold() and ReleaseHold() a thread must get 0 whatever the other
            // one does. A mere flag would break this: both take the hold, one lets go and sets the
            // flag free, and the other is still saving.
            if (reason.CanStop() != 0)
                wrong = true;
            reason.ReleaseHold();
        }
    };
    std::thread first(saver);
    std::thread second(saver);
    first.join();
    second.join();
    EXPECT_FALSE(wrong);
    // Every hold has been released, so the answer must be back to what it was before the threads
    // ran.
    EXPECT_EQ(reason.CanStop(), 1);
    EXPECT_EQ(reason.GetReasonText(), L"FTP File Upload");

    // The flag's form counts as well: the first of two uploads to end does not free the host.
    reason.SetCanStop(0);
    // Two calls with 0 count as two holds. The first call with 1 leaves one hold, so CanStop() is
    // still 0, and the second brings it back to 1.
    reason.SetCanStop(0);
    reason.SetCanStop(1);
    EXPECT_EQ(reason.CanStop(), 0);
    reason.SetCanStop(1);
    EXPECT_EQ(reason.CanStop(), 1);
}
