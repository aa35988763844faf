/*
 * Creates a connection through the tree's own form after the component has started without any,
 * then opens the context menu on its row and compares the entries with the expected ones.
 */
#include "tests/core/questions/DialogDriver.h"
#include "tests/remote/connection/ConnectionFixture.h"

#include "Explorer/Model/FSTreeItem.h"
#include "Explorer/Views/ExplTreeCtrl.h"
#include "Explorer/Views/FileBrowserViewCtrl.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// The host asks for context menus once, when its main frame is made; a connection made after that has menus all the
// same.

namespace {

// Entries are joined with "|" and a separator reads "-", so "Connect|-|Refresh" means Connect, a
// separator, then Refresh.
const QString kDisconnectedRoot = "Connect|-|Refresh|New Folder|New File|-|Upload Folder...|Upload File...|-|Paste|-|"
                                  "Delete|Rename|-|Modify...|Properties...";

// Finds the field by its object name. A missing field fails the test but only leaves this helper,
// so the calls after it still run.
void TypeInto(QDialog& dialog, const char* field, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class LaterConnection : public CConnectionTest {};

} // namespace

TEST_F(LaterConnection, HasTheMenusThatTheHostAskedForBeforeItWasMade)
{
    StartComponent(std::vector<CConnectionRecord>());
    CExplTreeCtrl* tree = Component().GetFBView()->GetTreeView();
    QTreeWidgetItem* servers = tree->FindRow(ServersRoot());
    ASSERT_NE(servers, nullptr);
    // The row must be visible to have a rectangle that the double click can aim at.
    servers->setExpanded(true);
    ASSERT_EQ(ServersRoot()->GetChildren().size(), 1U);
    QTreeWidgetItem* createNew = tree->FindRow(ServersRoot()->GetChildren().front());
    ASSERT_NE(createNew, nullptr);

    // The driver has to be in place before the double click, which brings up the form.
    CDialogDriver form([&](QDialog& dialog) {
        TypeInto(dialog, "label", "made later");
        TypeInto(dialog, "host", "127.0.0.1");
        TypeInto(dialog, "port", QString::number(m_server->Port()));
        TypeInto(dialog, "userName", QString::fromStdWString(m_server->User()));
        TypeInto(dialog, "password", QString::fromStdWString(m_server->Password()));
        TypeInto(dialog, "localFolder", m_local.path());
        QTest::mouseClick(FindButton(dialog, "&Save"), Qt::LeftButton);
    });
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(createNew).center());
    ASSERT_TRUE(form.HasShown());
    CFSTreeItem* root = ConnectionRoot(L"made later");
    ASSERT_NE(root, nullptr);

    QString entries;
    QTimer poll;
    // The menu is open only while the event below is being delivered, so a timer reads it from
    // inside that call.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        entries = texts.join('|');
        // Closing the menu lets the delivery of the event return. If no menu ever shows, the text
        // stays empty and the comparison fails.
        menu->close();
    });
    poll.start();
    const QPoint point = tree->visualItemRect(tree->FindRow(root)).center();
    // The context menu event carries no mouse press, so a click selects the row first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, tree->viewport()->mapToGlobal(point));
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_EQ(entries.toStdString(), kDisconnectedRoot.toStdString());
}
