/*
 * Checks that a paste which cannot work is refused with a message box before the file system hears
 * of it. A paste blocks while its box is open, so AnswerWarnings clicks the box away from a timer
 * that runs in the box's own event loop and collects the texts. The tests then compare those texts
 * and expect an empty call record.
 */
#include "ModelFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using Lines = std::vector<std::wstring>;

namespace {

/// Runs the action and answers every message box that it shows with a click on Ok; gives "title: text" of each.
std::vector<QString> AnswerWarnings(const std::function<void()>& action)
{
    std::vector<QString> shown;
    QTimer watcher;
    // An interval of 0 fires on each pass of whichever event loop is running, including the nested
    // one of a modal box. It must be started before the action, which does not return until the
    // box is closed.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown.push_back(box->windowTitle() + ": " + box->text());
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    watcher.start();
    action();
    return shown;
}

class ModelPaste : public ModelTest {
protected:
    ModelPaste()
    {
        fs->disk[L"root"] = {{L"dir", 1}, {L"gone", 0}};
        fs->disk[L"root/dir"] = {{L"inner", 1}, {L"page", 0}};
        ListRoot();
        Dir()->Expand();
        ClearRecords();
    }

    CFSTreeItem* Dir() { return Child(Root(), L"dir"); }
};

} // namespace

TEST_F(ModelPaste, AFolderCannotGoIntoItselfOrBelowItself)
{
    const auto intoItself = AnswerWarnings([&] { Dir()->Paste({Dir()}); });
    EXPECT_EQ(intoItself, std::vector<QString>{"Warning: Cannot copy directory 'dir' into itself"});
    // Dropped onto a file inside it, the folder would go into the file's folder, that is into itself.
    const auto ontoFile = AnswerWarnings([&] { Child(Dir(), L"page")->Paste({Dir()}); });
    EXPECT_EQ(ontoFile, std::vector<QString>{"Warning: Cannot copy directory 'dir' into child directory"});
    const auto intoChild = AnswerWarnings([&] { Child(Dir(), L"inner")->Paste({Dir()}); });
    EXPECT_EQ(intoChild, std::vector<QString>{"Warning: Cannot copy directory 'dir' into child directory"});
    EXPECT_TRUE(fs->calls.empty());
}

TEST_F(ModelPaste, ASourceThatLeftTheTreeIsNotFound)
{
    CFSTreeItem* gone = Child(Root(), L"gone");
    // The keeper holds the node in memory after the listing drops it, so its pointer can still be
    // handed to Paste.
    const std::shared_ptr<CFSTreeItem> keep = gone->GetKeeper();
    fs->disk[L"root"] = {{L"dir", 1}};
    Root()->RefreshItem();
    ClearRecords();
    // The page is a valid source, but one missing source refuses the whole paste, with a single
    // warning.
    const auto shown = AnswerWarnings([&] { Dir()->Paste({Child(Dir(), L"page"), gone}); });
    EXPECT_EQ(shown, std::vector<QString>{"Warning: Can not find item!!!"});
    const auto null = AnswerWarnings([&] { Dir()->Paste({nullptr}); });
    EXPECT_EQ(null.size(), 1u);
    EXPECT_TRUE(fs->calls.empty());
}
