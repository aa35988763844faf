/*
 * Drives the host's real window as a person would, for tests that run whole journeys. RunHost
 * loads the plug-in, starts the components and runs the steps inside the application's event loop.
 * The steps find widgets, click and type, and wait with ServeUntil, which keeps events flowing
 * meanwhile. Modal dialogs block the step that opens them, so CDialogAnswerer objects answer them
 * from a timer, the newest one alone being active. The application, its window and its documents
 * are shared by the whole process, so TearDown has to leave them stopped, closed and hidden.
 */
#include "JourneyFixture.h"

#include "Host/Documents.h"
#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr char kPluginFile[] = "libqb_explorer.so";
constexpr wchar_t kServersRoot[] = L"FTP/SFTP Servers";

CHostApplication& Host()
{
    return *CHostApplication::Instance();
}

// Takes its argument by value, as remove() changes the string in place: "&Quit" becomes "Quit".
QString WithoutMnemonic(QString text)
{
    return text.remove('&');
}

// Compares the name of the object's own class, so the plug-in's headers are not needed and a base
// class does not match. Null when the window has no such view.
QTreeWidget* ViewOfClass(const char* className)
{
    for (QTreeWidget* view : Host().MainFrame().findChildren<QTreeWidget*>())
        if (qstrcmp(view->metaObject()->className(), className) == 0)
            return view;
    return nullptr;
}

/// Replaces the text of a line edit as a person does: click into it, select all, type.
void TypeInto(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Catches a field that refused or altered some of the keys. The ASSERT leaves only this
    // helper, but Poll sees the fatal failure afterwards and closes the dialog.
    ASSERT_EQ(edit->text(), text) << name;
}

} // namespace

bool ServeUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    constexpr qint64 kGiveUpMs = 60000;
    // The condition is tested before the clock, so one that already holds returns at once without
    // handling events, and one that comes true in the last round still counts. It may be called
    // many times and must bear that.
    while (!condition()) {
        if (timer.elapsed() > kGiveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

std::vector<CDialogAnswerer*> CDialogAnswerer::s_answerers;

CDialogAnswerer::CDialogAnswerer(CAnswer answer) : m_answer(std::move(answer))
{
    s_answerers.push_back(this);
    m_poll.setInterval(5);
    // The timer also fires inside a modal dialog's own event loop, which is how a dialog is
    // answered while the code that opened it still waits for it.
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
}

CDialogAnswerer::~CDialogAnswerer()
{
    // Searched for rather than popped, so that answerers need not end in reverse order.
    s_answerers.erase(std::find(s_answerers.begin(), s_answerers.end(), this));
}

void CDialogAnswerer::Poll()
{
    // Only the newest answerer acts. One made within a step thus holds back the catch-all of
    // RunHost until it is destroyed.
    if (s_answerers.back() != this)
        return;
    // A guarded pointer, because the answer may close and delete the dialog; it is looked at again
    // afterwards.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The dialog answered last is skipped, or an answer that leaves it open would be run again at
    // the next tick.
    if (!dialog || !dialog->isVisible() || dialog == m_last)
        return;
    m_last = dialog;
    m_seen << dialog->windowTitle();
    QApplication::setActiveWindow(dialog);
    m_answer(*dialog);
    // A failed answer must not leave the test waiting inside the dialog's loop for ever.
    if (testing::Test::HasFatalFailure() && dialog && dialog->isVisible())
        dialog->reject();
}

void ClickButton(QDialog& dialog, const QString& caption)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // Mnemonics are dropped on both sides, so "Yes" finds "&Yes". Hidden buttons are passed
        // over.
        if (button->isVisible() && WithoutMnemonic(button->text()) == WithoutMnemonic(caption)) {
            EXPECT_TRUE(button->isEnabled())
                << caption.toStdString() << " is disabled in " << DialogText(dialog).toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "No button " << caption.toStdString() << " in " << dialog.windowTitle().toStdString() << ": "
                  << DialogText(dialog).toStdString();
}

QString DialogText(QDialog& dialog)
{
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(' ');
}

void CJourneyTest::SetUp()
{
    ASSERT_TRUE(m_scratch.isValid());
    CMainFrame& frame = Host().MainFrame();
    // The window is shared between tests; a fixed size gives each the same room for its clicks.
    frame.resize(1200, 800);
}

void CJourneyTest::TearDown()
{
    // The components are null when no run got as far as creating them. They are stopped before
    // they are destroyed, and the documents are closed after that.
    if (m_components && !m_components->IsStopped())
        m_components->Stop();
    m_components.reset();
    Host().Documents().CloseAll(false);
    Host().MainFrame().hide();
}

void CJourneyTest::RunHost(const std::function<void()>& steps)
{
    QString error;
    std::unique_ptr<QB::SDK::ILoadedComponent> plugin =
        CComponentHost::LoadPlugin(QDir(QCoreApplication::applicationDirPath()).filePath(kPluginFile), error);
    ASSERT_TRUE(plugin) << error.toStdString();
    ++m_runs;
    // The host of the last run lets go of the window's quit handler as it goes, so it goes before the next one comes.
    m_components.reset();
    m_components = std::make_unique<CComponentHost>(Host());
    m_components->Add(std::move(plugin));
    m_components->Start();
    CMainFrame& frame = Host().MainFrame();
    frame.show();
    QApplication::setActiveWindow(&frame);

    // A question that no step expects fails the test rather than waiting for an answer for ever.
    CDialogAnswerer unexpected([](QDialog& dialog) {
        ADD_FAILURE() << "Unexpected dialog " << dialog.windowTitle().toStdString() << ": "
                      << DialogText(dialog).toStdString();
        dialog.reject();
    });
    // Queued until exec() below starts the loop, so the steps run inside it. Capturing by
    // reference works because exec() does not return before the steps have ended.
    QTimer::singleShot(0, [&] {
        steps();
        // Steps that failed before quitting leave the host to be ended here.
        if (!m_components->IsStopped()) {
            Host().Documents().CloseAll(false);
            m_components->Stop();
        }
        QCoreApplication::exit(0);
    });
    Host().exec();
    EXPECT_TRUE(m_components->IsStopped());
}

void CJourneyTest::Quit()
{
    // The server may have the last upload's bytes a moment before its connection lets go of the host; a person who
    // quits in that moment is asked to wait, which is not this journey.
    ASSERT_TRUE(ServeUntil([&] { return m_components->MayQuit(false); })) << "An upload still holds the host";
    CMainFrame& frame = Host().MainFrame();
    QApplication::setActiveWindow(&frame);
    QMenu* file = frame.FileMenu();
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(ServeUntil([&] { return file->isVisible(); })) << "The File menu did not open";
    // "&Quit" by its mnemonic, as the menu has just opened under the pointer.
    QTest::keyClick(file, Qt::Key_Q);
    ASSERT_TRUE(ServeUntil([&] { return m_components->IsStopped(); }))
        << "File > Quit did not end run " << m_runs << " of the host";
}

void CJourneyTest::Shortcut(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    // A window's shortcuts reach only the active window, and the offscreen platform activates none by itself.
    QWidget* window = target->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The key is sent only once the window is active, for the reason above.
    ASSERT_TRUE(ServeUntil([&] { return QApplication::activeWindow() == window; }));
    target->setFocus();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

QTreeWidget* CJourneyTest::Tree()
{
    return ViewOfClass("CExplTreeCtrl");
}

QTreeWidget* CJourneyTest::Table()
{
    return ViewOfClass("CFileBrowserTableCtrl");
}

// Only the action's text loses its mnemonic, so the text asked for must be given without one.
void CJourneyTest::ClickTool(const QString& text)
{
    for (QToolButton* button : Host().MainFrame().findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        if (button->isVisible() && action && WithoutMnemonic(action->text()) == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "No tool button " << text.toStdString();
}

// Goes down one level for each text, comparing the first column; among equal names the first row
// wins. Null for an empty path or as soon as a level has no match.
QTreeWidgetItem* CJourneyTest::Row(QTreeWidget* view, const QStringList& path)
{
    QTreeWidgetItem* row = nullptr;
    for (const QString& text : path) {
        QTreeWidgetItem* found = nullptr;
        const int count = row ? row->childCount() : view->topLevelItemCount();
        for (int index = 0; index < count && !found; ++index) {
            QTreeWidgetItem* child = row ? row->child(index) : view->topLevelItem(index);
            if (child->text(0) == text)
                found = child;
        }
        if (!found)
            return nullptr;
        row = found;
    }
    return row;
}

// Waits for each level before opening it, since children may arrive only after their parent is
// opened. For "FTP/SFTP Servers", "Shop", "site", "index.html" it opens the first three where
// needed and only waits for the fourth, which is left for the caller to click. Null, with a
// failure, when a level does not come.
QTreeWidgetItem* CJourneyTest::ExpandTo(QTreeWidget* view, const QStringList& path)
{
    for (int depth = 1; depth <= path.size(); ++depth) {
        const QStringList part = path.mid(0, depth);
        if (!ServeUntil([&] { return Row(view, part) != nullptr; })) {
            // Lists the rows that are there instead; at the first level the parent is null and
            // Texts gives the top level.
            ADD_FAILURE() << "No row " << part.join(" > ").toStdString() << " among "
                          << Texts(view, Row(view, part.mid(0, depth - 1))).join(", ").toStdString();
            return nullptr;
        }
        // By default a double click on an open row of a Qt tree would close it again.
        if (depth < path.size() && !Row(view, part)->isExpanded())
            DoubleClick(view, part);
    }
    return Row(view, path);
}

QStringList CJourneyTest::Texts(QTreeWidget* view, QTreeWidgetItem* parent)
{
    QStringList texts;
    const int count = parent ? parent->childCount() : view->topLevelItemCount();
    for (int index = 0; index < count; ++index)
        texts << (parent ? parent->child(index) : view->topLevelItem(index))->text(0);
    return texts;
}

QPoint CJourneyTest::PointOf(QTreeWidget* view, QTreeWidgetItem* row)
{
    // The row's rectangle spans every column, so its middle may lie beyond a narrow panel; its name is at the left.
    const QRect rect = view->visualItemRect(row);
    constexpr int kIntoName = 30;
    // A row 400 wide is hit 30 from its left edge; one only 40 wide is hit in its middle, at 20.
    return {rect.left() + std::min(rect.width() / 2, kIntoName), rect.center().y()};
}

QTreeWidgetItem* CJourneyTest::ShownRow(QTreeWidget* view, const QStringList& path)
{
    // Rows come and go as listings arrive, so the row is looked up again once the view has scrolled to it.
    QTreeWidgetItem* row = nullptr;
    const bool shown = ServeUntil([&] {
        row = Row(view, path);
        if (!row || !view->isVisible())
            return false;
        view->scrollToItem(row);
        // Only the point to be clicked has to lie inside the viewport, as a wide row may never fit
        // whole.
        return view->visualItemRect(row).isValid() && view->viewport()->rect().contains(PointOf(view, row));
    });
    if (!shown)
        ADD_FAILURE() << "The row " << path.join(" > ").toStdString() << " is not shown";
    return shown ? row : nullptr;
}

void CJourneyTest::Click(QTreeWidget* view, const QStringList& path, Qt::KeyboardModifiers modifiers)
{
    QTreeWidgetItem* row = ShownRow(view, path);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, PointOf(view, row));
    // The row is looked up again instead of comparing with the old pointer, which a new listing
    // may have made stale. Testing the current item first keeps two nulls from counting as a
    // match.
    ASSERT_TRUE(ServeUntil([&] { return view->currentItem() && view->currentItem() == Row(view, path); }))
        << "The click did not select " << path.join(" > ").toStdString();
}

void CJourneyTest::DoubleClick(QTreeWidget* view, const QStringList& path)
{
    QTreeWidgetItem* row = ShownRow(view, path);
    ASSERT_NE(row, nullptr);
    // Taken once, before the first click: both presses must land on the same spot, and the row may
    // be gone after the first.
    const QPoint point = PointOf(view, row);
    // A person's double click is a click, then the second press that the system reports as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void CJourneyTest::Key(QTreeWidget* view, int key, Qt::KeyboardModifiers modifiers)
{
    view->setFocus();
    QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
}

void CJourneyTest::ShowInTable(const QStringList& path)
{
    QTreeWidget* table = Table();
    ASSERT_NE(table, nullptr);
    for (int index = 0; index < path.size(); ++index) {
        ASSERT_TRUE(ServeUntil([&] { return Row(table, {path[index]}) != nullptr; }))
            << "No row " << path[index].toStdString() << " among " << Texts(table).join(", ").toStdString();
        DoubleClick(table, {path[index]});
        // Between levels, the wait for the next name at the top of the loop is enough. The last
        // level has no next name, so the folder counts as entered once "[..]" is there and the
        // folder's own row has gone.
        if (index + 1 < path.size())
            continue;
        ASSERT_TRUE(ServeUntil([&] { return Row(table, {"[..]"}) && !Row(table, {path[index]}); }));
    }
}

QTreeWidgetItem* CJourneyTest::CreateConnection(const SConnectionForm& form)
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* createNew = ExpandTo(tree, {QString::fromWCharArray(kServersRoot), "<Create new>"});
    if (!createNew)
        return nullptr;
    {
        // Set up before the double click that opens the dialog. Its ASSERTs leave only this
        // lambda; Poll then rejects the dialog, so the wait below still ends.
        CDialogAnswerer answerer([&](QDialog& dialog) {
            ASSERT_EQ(dialog.windowTitle(), "FTP/SFTP connection settings") << DialogText(dialog).toStdString();
            if (form.sftp) {
                auto* type = dialog.findChild<QComboBox*>("serverType");
                ASSERT_NE(type, nullptr);
                type->setFocus();
                // The type is chosen with the arrow key, and the check after it fails if SFTP is
                // not the entry reached.
                QTest::keyClick(type, Qt::Key_Down);
                ASSERT_EQ(type->currentText(), "SFTP");
            }
            TypeInto(dialog, "label", form.label);
            TypeInto(dialog, "host", "127.0.0.1");
            TypeInto(dialog, "port", QString::number(form.port));
            TypeInto(dialog, "userName", form.user);
            TypeInto(dialog, "password", form.password);
            if (!form.privateKey.isEmpty())
                TypeInto(dialog, "privateKey", form.privateKey);
            TypeInto(dialog, "remoteFolder", form.remoteFolder);
            TypeInto(dialog, "localFolder", form.localFolder);
            ClickButton(dialog, "Save");
        });
        DoubleClick(tree, {QString::fromWCharArray(kServersRoot), "<Create new>"});
        // Without the first half, the wait could end before the dialog had even opened.
        if (!ServeUntil([&] { return !answerer.Seen().isEmpty() && !QApplication::activeModalWidget(); })) {
            ADD_FAILURE() << "The connection dialog did not open and close";
            return nullptr;
        }
    }
    return ExpandTo(tree, {QString::fromWCharArray(kServersRoot), form.label});
}

CTextDocument* CJourneyTest::RemoteDocument(const QString& fileName)
{
    for (CTextDocument* document : Host().Documents().Documents())
        if (document->Path().endsWith('/' + fileName) && !document->GetRemoteLink().empty())
            return document;
    return nullptr;
}

// Maps each path, relative to the folder, to its bytes, so snapshots of different folders can be
// compared. Subfolders have an entry of their own, so an empty one that appears or vanishes shows
// as well.
QMap<QString, QByteArray> CJourneyTest::Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = "<folder>";
        if (!info.isDir()) {
            QFile file(path);
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        entries.insert(root.relativeFilePath(path), content);
    }
    return entries;
}
