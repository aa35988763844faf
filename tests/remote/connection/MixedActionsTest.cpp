/*
 * Runs eighty pseudo-random actions on two connections, each with its own server, and checks that
 * the component comes to rest between bursts and stops in time at the end. Each step gathers the
 * loaded nodes of both trees, picks one and expands, refreshes, renames, deletes, copies or
 * disconnects. CAnswerEverything clicks through the dialogs meanwhile, since a modal question
 * would otherwise hold up the run. Nodes are gathered anew at every step because the step before
 * may have removed some.
 */
#include "ConnectionFixture.h"

#include "Explorer/Model/FSManager.h"
#include "Explorer/Model/FSTreeItem.h"
#include "Lib/Strings.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

/// Answers every question that comes up, as a hurried person would: yes, remove, overwrite, merge.
class CAnswerEverything {
public:
    CAnswerEverything()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The captions are compared with their "&", so "&Yes" and "Yes" are separate entries.
            // Their order decides when a dialog has several of these buttons.
            for (const QString caption : {"&Yes", "&Remove", "&Overwrite", "Merge &Folders", "Yes"})
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == caption) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        // Leaves both loops after one click, as the click may close the dialog
                        // whose buttons are being walked.
                        return;
                    }
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

/// The loaded nodes below the node, the node included.
void Collect(CFSTreeItem* node, std::vector<CItemHandle>& out)
{
    // The parent goes in before its children, and handles are stored in place of bare pointers;
    // the caller checks what Get() returns before using it.
    out.push_back(node->GetHandle());
    for (QB::Explorer::ITreeItem* child : node->GetChildren())
        Collect(static_cast<CFSTreeItem*>(child), out);
}

} // namespace

class CMixedActionsTest : public CConnectionTest {
protected:
    void SetUp() override
    {
        CConnectionTest::SetUp();
        m_second = std::make_unique<CFtpTestServer>(EFtpServer::Proftpd, Value::kStandard);
        ASSERT_TRUE(m_second->Start()) << m_second->Error().toStdString();
        for (CFtpTestServer* server : {m_server.get(), m_second.get()}) {
            ASSERT_TRUE(server->Write("index.html", "<p>"));
            ASSERT_TRUE(server->Write("a/one.txt", "1"));
            ASSERT_TRUE(server->Write("a/b/two.txt", "22"));
            ASSERT_TRUE(server->MakeFolder("empty"));
        }
    }
    void TearDown() override
    {
        // The base class tears down first, so the second server is still running during that time.
        CConnectionTest::TearDown();
        m_second.reset();
    }

    /// Whether no command of either connection is still to run.
    bool Idle()
    {
        // A connection that has been removed has no root and counts as idle.
        for (const std::wstring name : {L"one", L"two"})
            if (CFSTreeItem* root = ConnectionRoot(name); root && root->IsPendingInSubtree())
                return false;
        return true;
    }

    std::unique_ptr<CFtpTestServer> m_second;
};

TEST_F(CMixedActionsTest, ASeededRunOfMixedActionsEndsCleanly)
{
    CConnectionRecord first = m_server->Record();
    first.SetProperty(Key::kConnectionName, L"one");
    CConnectionRecord second = m_second->Record();
    second.SetProperty(Key::kConnectionName, L"two");
    StartComponent({first, second});
    const CAnswerEverything answers;

    // QB_SEED replays another run; the suite runs the same one every time.
    std::mt19937 random(qEnvironmentVariableIsSet("QB_SEED") ? qEnvironmentVariableIntValue("QB_SEED") : 20261230);
    // Gives 0 to count - 1, so count must be at least 1. The node list meets this because at most
    // one of the two connections is ever removed.
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    bool removed = false;
    int done = 0;
    for (int step = 0; step < 80; ++step) {
        std::vector<CItemHandle> nodes;
        for (const std::wstring name : {L"one", L"two"})
            if (CFSTreeItem* root = ConnectionRoot(name))
                Collect(root, nodes);
        auto* node = static_cast<CFSTreeItem*>(nodes[pick(static_cast<int>(nodes.size()))].Get());
        if (!node)
            continue;
        SCOPED_TRACE(step);
        switch (pick(8)) {
        case 0:
        case 1:
            node->Expand();
            break;
        case 2:
            node->RefreshItem();
            break;
        case 3:
            // Roots keep their names, because "one" and "two" are how every step finds the
            // connections again.
            if (!node->IsRoot())
                node->Rename(L"renamed " + IntToWString(step));
            break;
        case 4:
            if (!node->IsRoot())
                node->Delete({node});
            break;
        case 5: {
            // Copies go both ways at once.
            CFSTreeItem* one = ConnectionRoot(L"one");
            CFSTreeItem* two = ConnectionRoot(L"two");
            if (one && two && !node->IsRoot()) {
                // The target is always the root of the other connection: a node of "one" is pasted
                // into "two", and any other node into "one".
                CFSTreeItem* target = node->GetFSManager() == one->GetFSManager() ? two : one;
                target->GetFSManager()->Paste({node}, target);
            }
            break;
        }
        case 6:
            node->GetFSManager()->GetFS()->Disconnect();
            break;
        case 7:
            // Removes one connection at most, and only from step 61 on, so that most of the run
            // has both and copies still have somewhere to go.
            if (!removed && step > 60 && node->IsRoot()) {
                removed = true;
                node->Delete({node});
            }
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        // Bursts of actions overlap; between bursts the workers catch up, so that later actions find listed folders.
        if (step % 4 == 3) {
            ASSERT_TRUE(WaitFor([&] { return Idle(); }));
        }
        ++done;
    }
    // A step whose handle gave no node skips the count, so 80 also means that every pick found a
    // living node.
    EXPECT_EQ(done, 80);

    QElapsedTimer clock;
    clock.start();
    StopComponent();
    EXPECT_LT(clock.elapsed(), 5000);
}
