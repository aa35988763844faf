/*
 * Checks the questions that CClientsGUI puts to a person, the texts they contain and the progress
 * display. A question blocks until its dialog closes, so each test first creates a CDialogDriver,
 * whose timer acts on the dialog from inside its event loop, and only then asks. Look records what
 * the dialog shows before Click or Press closes it. For questions from a worker, AskFromWorker
 * asks in a second thread while the test's thread serves events. The stored overwrite preference
 * and the host's progress object outlive a single question, so the tests set them to a known state
 * first.
 */
#include "DialogDriver.h"

#include "Explorer/Common/Formatting.h"
#include "Explorer/Common/HostServices.h"
#include "Explorer/Questions/ClientsGUI.h"
#include "Host/Progress.h"
#include "Lib/Strings.h"
#include "SDK/Application.h"
#include "SDK/Preferences.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace {

/// What a person saw in a dialog.
struct SSeen {
    QString title;
    QStringList labels;
    // Both maps are keyed by the caption with its mnemonic, such as "Overwrite &All". Looking up a
    // caption that no button has gives false.
    std::map<QString, bool> shownButtons;
    std::map<QString, bool> enabledButtons;
    bool checkBoxShown = false;
    QWidget* parent = nullptr;
};

SSeen Look(QDialog& dialog)
{
    // The state is copied because the dialog closes before the test compares it.
    SSeen seen;
    seen.title = dialog.windowTitle();
    seen.parent = dialog.parentWidget();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        seen.labels << label->text();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // Asks whether the button itself was hidden inside the dialog, whatever the state of the
        // dialog's own window.
        seen.shownButtons[button->text()] = button->isVisibleTo(&dialog);
        seen.enabledButtons[button->text()] = button->isEnabled();
    }
    for (QWidget* box : dialog.findChildren<QWidget*>())
        if (box->inherits("QCheckBox"))
            seen.checkBoxShown = box->isVisibleTo(&dialog);
    return seen;
}

/// Looks at the dialog and clicks the button with that caption.
CDialogDriver::CAction Click(const QString& caption, SSeen* seen = nullptr)
{
    // The caption and the pointer are copied into the action, which runs later, so the SSeen must
    // live until the dialog was answered. Looking comes before clicking, since the click closes
    // the dialog.
    return [=](QDialog& dialog) {
        if (seen)
            *seen = Look(dialog);
        QPushButton* button = FindButton(dialog, caption);
        ASSERT_NE(button, nullptr) << caption.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

CDialogDriver::CAction Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The key goes to the dialog itself, not to a button, so the dialog's own handling of Escape
    // and of mnemonics is what is tested.
    return [=](QDialog& dialog) { QTest::keyClick(&dialog, key, modifiers); };
}

// Single-digit parts show the zero padding: this one must appear as "02.03.2024, 04:05:06".
const QDateTime kFirstTime(QDate(2024, 3, 2), QTime(4, 5, 6));
const QDateTime kSecondTime(QDate(2023, 12, 31), QTime(23, 59, 0));

int AskOverwrite(CClientsGUI& gui, int previous, int fromWorker = 0, int overwriteAllowed = 1,
                 const std::wstring& first = L"/site/index.html", const std::wstring& second = L"C:/site/index.html")
{
    // The 1 before the last argument keeps the check box out of the dialog; the preference test
    // below passes 0 there to get it.
    return gui.AskOverwrite(first, second, 1536, 512, kFirstTime, kSecondTime, previous, fromWorker, 1,
                            overwriteAllowed);
}

/// Asks in a thread of its own, as a connection's worker does, and serves the GUI thread until the answer is there.
int AskFromWorker(const std::function<int()>& question)
{
    // The flag is atomic because both threads use it. The answer needs no protection: the worker
    // writes it before it sets the flag, and it is read only after the join.
    std::atomic<bool> answered{false};
    int answer = 0;
    std::thread worker([&] {
        answer = question();
        answered = true;
    });
    // Joining right away would leave nobody to serve the dialog, which runs in this thread. The
    // result is checked only after the join, because a thread object must not be destroyed while
    // joinable.
    const bool inTime = ServeEventsUntil([&] { return answered.load(); });
    worker.join();
    EXPECT_TRUE(inTime);
    return answer;
}

} // namespace

TEST(OverwriteQuestion, EachWayOfClosingTheDialogGivesItsAnswer)
{
    // Escape and closing the window must count as Cancel, just like the button.
    const struct {
        const char* what;
        CDialogDriver::CAction action;
        int answer;
    } cases[] = {
        {"Overwrite", Click("&Overwrite"), AnswerOverwrite},
        {"Overwrite All", Click("Overwrite &All"), AnswerOverwriteAll},
        {"Skip", Click("&Skip"), AnswerSkip},
        {"Skip All", Click("Ski&p All"), AnswerSkipAll},
        {"Make Copy", Click("Make &Copy"), AnswerCopyFile},
        {"Cancel", Click("&Cancel"), kAnswerCancel},
        {"Escape", Press(Qt::Key_Escape), kAnswerCancel},
        {"window closed", [](QDialog& dialog) { dialog.close(); }, kAnswerCancel},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // The driver has to exist before the question, which returns only when the dialog is
        // closed. A new one is needed for each row, because a driver stops polling after its first
        // dialog.
        CDialogDriver driver(row.action);
        EXPECT_EQ(AskOverwrite(gui, kNoAnswerYet), row.answer);
        EXPECT_TRUE(driver.HasShown());
    }
}

TEST(OverwriteQuestion, ShowsBothFilesWithShortenedNamesSizesAndTimes)
{
    // The name has 1 + 20 + 6 + 19 + 4 = 50 characters, over the limit of 45. The first 21 and the
    // last 21 stay, joined by three dots, so MIDDLE and two of the z disappear. The second name
    // has exactly 45 and stays whole.
    const std::wstring longName = L"/" + std::wstring(20, L'a') + L"MIDDLE" + std::wstring(19, L'z') + L".txt";
    ASSERT_EQ(longName.size(), 50u);
    const std::wstring whole = std::wstring(44, L'b') + L"c";
    CClientsGUI gui;
    SSeen seen;
    CDialogDriver driver(Click("&Skip", &seen));
    gui.AskOverwrite(longName, whole, 1536, 512, kFirstTime, kSecondTime, kNoAnswerYet, 0, 1, 1);

    const QString shortened = QString(L'/') + QString(20, 'a') + "..." + QString(17, 'z') + ".txt";
    // The order is the existing file's name and details, then those of the other file. 1536 bytes
    // are 1.5 times 1024, while 512 stay plain bytes.
    EXPECT_EQ(seen.labels, QStringList({"Overwrite: " + shortened, "1.50 Kb (1 536 bytes), 02.03.2024, 04:05:06",
                                        "With file: " + ToQString(whole) + "?", "512 bytes, 31.12.2023, 23:59:00"}));
    EXPECT_EQ(seen.title, "Quillbrook Explorer");
    EXPECT_EQ(seen.parent, HostMainWindow());
    EXPECT_FALSE(seen.checkBoxShown);
    EXPECT_TRUE(seen.enabledButtons["&Overwrite"]);
}

TEST(OverwriteQuestion, AFileCannotBeOverwrittenWithItself)
{
    CClientsGUI gui;
    SSeen seen;
    CDialogDriver driver(Click("&Skip", &seen));
    // The last 0 forbids overwriting. That disables both overwrite buttons, but skipping and
    // making a copy stay possible.
    EXPECT_EQ(AskOverwrite(gui, kNoAnswerYet, 0, 0), AnswerSkip);
    EXPECT_FALSE(seen.enabledButtons["&Overwrite"]);
    EXPECT_FALSE(seen.enabledButtons["Overwrite &All"]);
    EXPECT_TRUE(seen.enabledButtons["Make &Copy"]);
}

TEST(BatchAnswers, APreviousAnswerThatDecidesTheQuestionSkipsTheDialog)
{
    enum EQuestion { Overwrite, Remove, CopyFolder };
    // An answer for all files and Cancel hold for the rest of a batch; an answer for one file does
    // not, so the next question is asked again. For folders only Cancel is carried over.
    const struct {
        EQuestion question;
        int previous;
        bool asks;
    } cases[] = {
        {Overwrite, kNoAnswerYet, true},   {Overwrite, AnswerOverwrite, true},     {Overwrite, AnswerSkip, true},
        {Overwrite, AnswerCopyFile, true}, {Overwrite, AnswerOverwriteAll, false}, {Overwrite, AnswerSkipAll, false},
        {Overwrite, kAnswerCancel, false}, {Remove, AnswerRemove, true},           {Remove, kRemoveSingleEntry, true},
        {Remove, AnswerRemoveAll, false},  {Remove, kAnswerCancel, false},         {CopyFolder, kNoAnswerYet, true},
        {CopyFolder, AnswerMerge, true},   {CopyFolder, AnswerCopyFolder, true},   {CopyFolder, kAnswerCancel, false},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "question " << row.question << ", previous answer " << row.previous);
        CDialogDriver driver(Click("&Cancel"));
        int answer = 0;
        if (row.question == Overwrite)
            answer = AskOverwrite(gui, row.previous);
        else if (row.question == Remove)
            answer = gui.AskRemove(L"/a", 0, row.previous, 0);
        else
            answer = gui.AskCopyDirectory(L"/a", L"/b", row.previous, 0);
        EXPECT_EQ(driver.HasShown(), row.asks);
        // The driver clicks Cancel, so a question that was shown gives Cancel. One that was not
        // shown must hand back the previous answer unchanged.
        EXPECT_EQ(answer, row.asks ? kAnswerCancel : row.previous);
    }
}

TEST(RemoveQuestion, OffersRemoveAllOnlyAtTheStartOfABatch)
{
    // The previous answer also tells whether more entries may follow: with kRemoveSingleEntry
    // there is nothing to apply "all" to, so that button is hidden.
    const struct {
        int previous;
        int isDirectory;
        bool removeAllShown;
        const char* question;
    } cases[] = {
        {AnswerRemove, 0, true, "Do you really want to delete file"},
        {kRemoveSingleEntry, 1, false, "Do you really want to delete directory"},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.question);
        SSeen seen;
        CDialogDriver driver(Click("&Remove", &seen));
        EXPECT_EQ(gui.AskRemove(L"/www/old", row.isDirectory, row.previous, 0), AnswerRemove);
        EXPECT_EQ(seen.shownButtons["Remove &All"], row.removeAllShown);
        EXPECT_EQ(seen.title, "Confirm File Delete");
        EXPECT_EQ(seen.labels, QStringList(QString(row.question) + " /www/old?"));
    }
}

TEST(RemoveQuestion, ButtonsAndKeysGiveTheirAnswers)
{
    const struct {
        const char* what;
        CDialogDriver::CAction action;
        int answer;
    } cases[] = {
        {"Remove", Click("&Remove"), AnswerRemove},
        {"Remove All", Click("Remove &All"), AnswerRemoveAll},
        {"Alt+A", Press(Qt::Key_A, Qt::AltModifier), AnswerRemoveAll},
        {"Cancel", Click("&Cancel"), kAnswerCancel},
        {"Escape", Press(Qt::Key_Escape), kAnswerCancel},
        {"window closed", [](QDialog& dialog) { dialog.close(); }, kAnswerCancel},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        CDialogDriver driver(row.action);
        EXPECT_EQ(gui.AskRemove(L"/a.txt", 0, kNoAnswerYet, 0), row.answer);
    }
}

TEST(RemoveQuestion, ShortensLongNamesToFiftyOneCharacters)
{
    // 25 + 1 + 25 = 51 characters. The dash and one letter on either side of it give way to three
    // dots, and 24 + 3 + 24 is 51 again.
    const std::wstring name = std::wstring(25, L'x') + L"-" + std::wstring(25, L'y');
    CClientsGUI gui;
    SSeen seen;
    CDialogDriver driver(Click("&Remove", &seen));
    gui.AskRemove(name, 0, kNoAnswerYet, 0);
    EXPECT_EQ(seen.labels,
              QStringList("Do you really want to delete file " + QString(24, 'x') + "..." + QString(24, 'y') + "?"));
}

TEST(CopyDirectoryQuestion, MergesOnlyTwoDifferentFolders)
{
    // In the GUI thread, merging is disabled when both paths are equal, and the comparison
    // respects case. For a question from a worker, equal paths do not disable it.
    const struct {
        const char* what;
        std::wstring existing;
        std::wstring incoming;
        int fromWorker;
        bool mergeEnabled;
    } cases[] = {
        {"same folder", L"/www/img", L"/www/img", 0, false},
        {"names differ in case", L"/www/img", L"/www/IMG", 0, true},
        {"two folders", L"/www/img", L"C:/img", 0, true},
        {"from a worker", L"/www/img", L"/www/img", 1, true},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        SSeen seen;
        CDialogDriver driver(Click("Make &Copy", &seen));
        // One question serves both ways of asking: called directly it runs in this thread, and
        // through AskFromWorker in a second one.
        const auto ask = [&] { return gui.AskCopyDirectory(row.existing, row.incoming, kNoAnswerYet, row.fromWorker); };
        EXPECT_EQ(row.fromWorker ? AskFromWorker(ask) : ask(), AnswerCopyFolder);
        EXPECT_EQ(seen.enabledButtons["Merge &Folders"], row.mergeEnabled);
        EXPECT_EQ(seen.title, "Copy Directory");
        EXPECT_EQ(seen.parent, HostMainWindow());
        EXPECT_EQ(seen.labels, QStringList("Folder '" + ToQString(row.existing) + "' allready exists"));
    }
}

TEST(CopyDirectoryQuestion, ButtonsGiveTheirAnswers)
{
    const struct {
        const char* caption;
        // The question below uses two different paths, because with equal ones Merge would be
        // disabled and its click would do nothing.
        int answer;
    } cases[] = {{"Merge &Folders", AnswerMerge}, {"Make &Copy", AnswerCopyFolder}, {"&Cancel", kAnswerCancel}};
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.caption);
        CDialogDriver driver(Click(row.caption));
        EXPECT_EQ(gui.AskCopyDirectory(L"/a", L"/b", kNoAnswerYet, 0), row.answer);
    }
}

TEST(FromWorker, EachQuestionWaitsForThePersonsAnswer)
{
    CClientsGUI gui;
    // Set by the worker once its question has returned. If it is still false while the dialog is
    // open, the worker was really waiting.
    std::atomic<bool> answered{false};
    const struct {
        const char* caption;
        std::function<int()> question;
        int answer;
    } cases[] = {
        {"Overwrite &All", [&] { return AskOverwrite(gui, AnswerSkip, 1); }, AnswerOverwriteAll},
        {"&Remove", [&] { return gui.AskRemove(L"/a", 1, kNoAnswerYet, 1); }, AnswerRemove},
        {"Merge &Folders", [&] { return gui.AskCopyDirectory(L"/a", L"/a", kNoAnswerYet, 1); }, AnswerMerge},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.caption);
        answered = false;
        bool waited = false;
        CDialogDriver driver([&](QDialog& dialog) {
            waited = !answered;
            Click(row.caption)(dialog);
        });
        EXPECT_EQ(AskFromWorker([&] {
                      const int answer = row.question();
                      answered = true;
                      return answer;
                  }),
                  row.answer);
        EXPECT_TRUE(waited);
    }
}

TEST(FromWorker, AnAbandonedObjectClosesTheDialogAndAnswersCancelFromThenOn)
{
    CClientsGUI gui;
    // Abandon is called while the dialog is open, with no button clicked. The dialog must close
    // and the waiting worker must receive Cancel.
    CDialogDriver driver([&](QDialog&) { gui.Abandon(); });
    EXPECT_EQ(AskFromWorker([&] { return gui.AskRemove(L"/a", 0, kNoAnswerYet, 1); }), kAnswerCancel);
    EXPECT_TRUE(driver.HasShown());
    EXPECT_FALSE(gui.IsDialogOpen());

    // This driver is there to notice a dialog that should not appear. After Abandon, questions
    // from a worker and from this thread both return Cancel at once.
    CDialogDriver none(Click("&Overwrite"));
    EXPECT_EQ(AskFromWorker([&] { return AskOverwrite(gui, kNoAnswerYet, 1); }), kAnswerCancel);
    EXPECT_EQ(AskOverwrite(gui, kNoAnswerYet), kAnswerCancel);
    EXPECT_FALSE(none.HasShown());
}

TEST(Sizes, AreGivenInTheLargestWholeUnitWithTheGroupedByteCount)
{
    // The rows sit on the borders between units: 1023 stays in bytes and 1024 becomes 1.00 Kb. One
    // byte below a gigabyte is still given in Mb and rounds up to 1024.00. From 1024 Tb on, only
    // the byte count is left.
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {512, "512 bytes"},
        {1023, "1 023 bytes"},
        {1024, "1.00 Kb (1 024 bytes)"},
        {1536, "1.50 Kb (1 536 bytes)"},
        {1048576, "1.00 Mb (1 048 576 bytes)"},
        {1073741823, "1024.00 Mb (1 073 741 823 bytes)"},
        {5368709120, "5.00 Gb (5 368 709 120 bytes)"},
        {1099511627776, "1.00 Tb (1 099 511 627 776 bytes)"},
        {1125899906842624, "1 125 899 906 842 624 bytes"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FormatSize(row.size), row.text) << row.size;
}

TEST(Names, LongOnesAreCutInTheMiddle)
{
    // A text is cut only when it is longer than the limit: 45 characters stay, 46 become 21 + 3 +
    // 21 = 45. With the limit 50, a text of 51 becomes 24 + 3 + 24 = 51.
    const struct {
        std::wstring text;
        int limit;
        std::wstring shortened;
    } cases[] = {
        {std::wstring(45, L'a'), 45, std::wstring(45, L'a')},
        {std::wstring(23, L'a') + std::wstring(23, L'b'), 45, std::wstring(21, L'a') + L"..." + std::wstring(21, L'b')},
        {std::wstring(26, L'a') + std::wstring(25, L'b'), 50, std::wstring(24, L'a') + L"..." + std::wstring(24, L'b')},
        {L"", 45, L""},
        // Lengths count UTF-16 units, so a character outside the basic plane counts twice.
        {std::wstring(22, L'a') + L"😀" + std::wstring(22, L'b'), 45,
         std::wstring(21, L'a') + L"..." + std::wstring(21, L'b')},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ShortenText(row.text, row.limit), row.shortened) << row.text.size();
}

namespace {

// Uses the variable if the application has already registered it and adds it otherwise, so the
// test does not depend on who came first.
QB::SDK::IPreferenceVariable& OverwritePreference()
{
    QB::SDK::IPreferenceManager& preferences = *HostApplication().GetPreferenceManager();
    if (QB::SDK::IPreferenceVariable* variable = preferences.GetVariable(L"FTPSET:UploadConfirm"))
        return *variable;
    return *preferences.AddBoolVariable(L"FTPSET:UploadConfirm", preferences.GetPage(L"FTP, SFTP/Settings"), false,
                                        L"Automatically overwrite files via FTP/SFTP", 0, -1, -1);
}

} // namespace

TEST(OverwriteQuestion, AnAnswerStoresTheCheckBoxButCancelDoesNot)
{
    // The second row starts with a stored true, leaves the box alone and expects false, so the box
    // must open unticked whatever is stored. Every answer here except Cancel writes the box's
    // state; Cancel keeps the value from before.
    const struct {
        const char* caption;
        bool before;
        bool tick;
        int answer;
        bool after;
    } cases[] = {
        {"&Skip", false, true, AnswerSkip, true},
        {"&Overwrite", true, false, AnswerOverwrite, false},
        {"Make &Copy", false, false, AnswerCopyFile, false},
        {"Ski&p All", false, true, AnswerSkipAll, true},
        {"&Cancel", false, true, kAnswerCancel, false},
        {"&Cancel", true, false, kAnswerCancel, true},
    };
    CClientsGUI gui;
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.caption << " " << row.tick);
        OverwritePreference().SetBool(row.before, 0, 0);
        SSeen seen;
        CDialogDriver driver([&](QDialog& dialog) {
            auto* box = dialog.findChild<QCheckBox*>();
            ASSERT_NE(box, nullptr);
            // The click goes near the left edge, where the box and its text are. The centre of a
            // wide check box can lie outside the area that reacts.
            if (row.tick)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            // This comes last, since it closes the dialog and the box must be ticked by then.
            Click(row.caption, &seen)(dialog);
        });
        EXPECT_EQ(gui.AskOverwrite(L"/a", L"C:/a", 1, 2, kFirstTime, kSecondTime, kNoAnswerYet, 0, 0, 1), row.answer);
        EXPECT_TRUE(seen.checkBoxShown);
        EXPECT_EQ(OverwritePreference().GetBool(0, 0), row.after);
    }
}

TEST(Progress, GoesToTheHostsDisplayFromEitherThread)
{
    CClientsGUI gui;
    // The cast gives access to the display's own window and Cancel button. With another kind of
    // host object it would throw std::bad_cast.
    auto& progress = dynamic_cast<CProgress&>(HostProgress());
    progress.Reset();
    gui.StartProgress(L"not shown", 100, 1);
    EXPECT_EQ(gui.IsProgressRunning(), 1);
    gui.SetProgressPercent(40);
    gui.UpdateProgress(5);
    EXPECT_EQ(gui.IsCancelled(), 0);
    // The display is shown first because a simulated click needs a visible button. The click must
    // then be seen through gui.
    progress.show();
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    EXPECT_NE(gui.IsCancelled(), 0);
    gui.EndProgress();
    EXPECT_EQ(gui.IsProgressRunning(), 0);

    progress.Reset();
    std::thread worker([&] {
        gui.StartProgress({}, 100, 1);
        gui.SetProgressPercent(100);
    });
    worker.join();
    // No events were served since the worker ended, so its start must already be visible here.
    // Reaching 100 percent does not end the progress; only EndProgress does.
    EXPECT_EQ(gui.IsProgressRunning(), 1);
    EXPECT_EQ(progress.IsRunning(), 1);
    gui.EndProgress();
    EXPECT_EQ(progress.IsRunning(), 0);
}
