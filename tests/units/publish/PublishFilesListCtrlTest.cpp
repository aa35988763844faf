/*
 * Drives CPublishFilesListCtrl, a table of files to publish, and the CPublishFileList that fills
 * it, in a window that is really shown. The list owns its records, and the table hands back the
 * same pointers, so a list has to live as long as its rows are used. Records come either from an
 * IPublishEntry or from bare values through Record, and the two kinds differ in what the table can
 * return for a ticked row. Ticks are set by real mouse and key events as well as by calls, which
 * is why the fixture waits for the window and works out where the check box lies.
 */
#include "Components/PublishFilesListCtrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QStyle>
#include <QTest>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// An entry with fixed size and time, so that the expected cell texts can be written out. The
// parent pointer is not owned; tests declare parents before their children so that it stays valid.
struct STestEntry : IPublishEntry {
    STestEntry(std::wstring name, bool isFolder, const STestEntry* parent = nullptr)
        : name(std::move(name)), isFolder(isFolder), parent(parent)
    {
    }
    std::wstring GetName() const override { return name; }
    bool IsFolder() const override { return isFolder; }
    qint64 GetSize() const override { return isFolder ? 0 : 1536; }
    QDateTime GetModified() const override { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 7)); }
    QIcon GetIcon() const override
    {
        // A filled pixmap makes an icon that is not null, which the test of AddRow relies on.
        // Pixmaps need a running GUI application.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        return QIcon(pixmap);
    }
    const IPublishEntry* GetParent() const override { return parent; }

    std::wstring name;
    bool isFolder;
    const STestEntry* parent;
};

// Builds a record that has no entry behind it, as opposed to one constructed from an STestEntry.
// GetCheckedEntries therefore has nothing to return for it.
std::unique_ptr<SPublishFileInfo> Record(const std::wstring& name, bool isFolder, int status = kPublishNone,
                                         qint64 size = 0)
{
    auto record = std::make_unique<SPublishFileInfo>();
    record->name = name;
    record->isFolder = isFolder;
    record->status = status;
    record->size = size;
    record->modified = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
    return record;
}

QString Cell(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

class PublishTable : public testing::Test {
protected:
    void SetUp() override
    {
        m_table.resize(700, 300);
        m_table.show();
        // Positions and mouse events are dependable only once the window is exposed, so a failure
        // here stops the test before it clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_table));
    }

    // Asks the style for the place of the box, since it differs between styles. The option has to
    // describe the cell much as the view draws it: without HasCheckIndicator the style reserves no
    // room for a box.
    QPoint CheckBoxCentre(int row)
    {
        const QModelIndex index = m_table.model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(m_table.viewport());
        option.rect = m_table.visualRect(index);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = index.data().toString();
        return m_table.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &m_table).center();
    }

    void ClickCheckBox(int row) { QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, CheckBoxCentre(row)); }

    // Selects the row by a click on its name, then toggles its box from the keyboard.
    void ToggleWithSpace(int row)
    {
        // A point four pixels inside the right edge is clear of the check box, so the click only
        // makes the cell current. Space then toggles the current cell, which must be in column 0,
        // where the box is.
        const QRect name = m_table.visualRect(m_table.model()->index(row, 0));
        QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, QPoint(name.right() - 4, name.center().y()));
        QTest::keyClick(m_table.viewport(), Qt::Key_Space);
    }

    CPublishFilesListCtrl m_table;
};

TEST_F(PublishTable, StartsWithItsFiveColumns)
{
    ASSERT_EQ(m_table.columnCount(), 5);
    QStringList headers;
    for (int column = 0; column < 5; ++column)
        headers << m_table.horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({"File", "Type", "Status", "Size", "Last modified"}));
    EXPECT_FALSE(m_table.verticalHeader()->isVisible());
    EXPECT_EQ(m_table.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(m_table.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(m_table.showGrid());
    EXPECT_EQ(m_table.rowCount(), 0);
}

// Rows keep the order of the list, without sorting. A folder has no items in the last three
// columns but still takes its status colour, and an unknown status such as 7 shows as empty text
// in black.
TEST_F(PublishTable, RowsShowTheirRecordInTheStatusColour)
{
    CPublishFileList list(L"/site/", L'/');
    list.Add(Record(L"zeta.html", false, kPublishAdded, 512));
    list.Add(Record(L"alpha.css", false, kPublishChanged, 1536));
    list.Add(Record(L"b.js", false, kPublishConflict, 0));
    list.Add(Record(L"plain.txt", false, kPublishNone, 2048));
    list.Add(Record(L"img", true, kPublishAdded));
    list.Add(Record(L"odd", false, 7, 1));
    m_table.Fill(list);

    struct SRow {
        QStringList cells;
        QColor colour;
    };
    // Sizes below 1024 are given in bytes only. From there on the size is divided by 1024 and the
    // exact count follows, so 1536 becomes 1.50 Kb (1 536 bytes).
    const std::vector<SRow> rows = {
        {{"zeta.html", "File", "Added", "512 bytes", "04.03.25, 05:06:07"}, QColor(0, 0, 128)},
        {{"alpha.css", "File", "Changed", "1.50 Kb (1 536 bytes)", "04.03.25, 05:06:07"}, QColor(0, 128, 0)},
        {{"b.js", "File", "Conflict", "0 bytes", "04.03.25, 05:06:07"}, QColor(255, 0, 0)},
        {{"plain.txt", "File", "", "2.00 Kb (2 048 bytes)", "04.03.25, 05:06:07"}, QColor(0, 0, 0)},
        {{"img", "Folder", "<none>", "<none>", "<none>"}, QColor(0, 0, 128)},
        {{"odd", "File", "", "1 bytes", "04.03.25, 05:06:07"}, QColor(0, 0, 0)},
    };
    // Must stop the test on a mismatch, because the loop uses its row number to index the table,
    // the expectations and the records.
    ASSERT_EQ(m_table.rowCount(), int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        SCOPED_TRACE(row);
        QStringList cells;
        for (int column = 0; column < 5; ++column) {
            cells << Cell(m_table, row, column);
            if (const QTableWidgetItem* item = m_table.item(row, column)) {
                EXPECT_EQ(item->foreground().color(), rows[row].colour) << column;
            }
        }
        EXPECT_EQ(cells, rows[row].cells);
        EXPECT_EQ(m_table.GetRecord(row), list.GetRecords()[row].get());
        EXPECT_FALSE(m_table.IsRowChecked(row));
    }

    // Filling again replaces the rows.
    CPublishFileList other(L"", L'/');
    other.Add(Record(L"only", false));
    m_table.Fill(other);
    ASSERT_EQ(m_table.rowCount(), 1);
    EXPECT_EQ(Cell(m_table, 0, 0), "only");
}

TEST_F(PublishTable, RecordFromAnEntryTakesItsValues)
{
    const STestEntry folder(L"C:\\site\\img", true);
    const STestEntry file(L"C:\\site\\img\\logo.png", false, &folder);
    const SPublishFileInfo record(file);
    EXPECT_EQ(record.name, file.name);
    EXPECT_FALSE(record.isFolder);
    EXPECT_EQ(record.size, 1536);
    EXPECT_EQ(record.modified, file.GetModified());
    EXPECT_EQ(record.status, kPublishNone);
    // The record points to the entry and does not copy it, so the entry has to outlive the record.
    EXPECT_EQ(record.entry, &file);
    EXPECT_FALSE(record.otherTime.isValid());

    // This record lives on the stack, so the table must not take ownership of what AddRow is
    // given.
    SPublishFileInfo shown(file);
    m_table.AddRow(&shown);
    EXPECT_FALSE(m_table.item(0, 0)->icon().isNull());
    EXPECT_EQ(Cell(m_table, 0, 3), "1.50 Kb (1 536 bytes)");
    EXPECT_EQ(Cell(m_table, 0, 4), "31.12.24, 23:59:07");
}

// Names are compared relative to the root, and the folder flag is part of the match: img exists as
// both a folder and a file. When two names differ only in case, the first one added is found.
TEST_F(PublishTable, LookupIgnoresTheRootSeparatorsAndCase)
{
    CPublishFileList list(L"C:\\Site\\", L'\\');
    list.Add(Record(L"C:\\Site\\img", true));
    list.Add(Record(L"C:\\Site\\img", false));
    list.Add(Record(L"C:\\Site\\img\\Logo.PNG", false));
    list.Add(Record(L"C:\\Site\\img\\logo.png", false));
    // This name is shorter than the root itself, so cutting the root off must not assume that
    // every name begins with it.
    list.Add(Record(L"C:", false));
    const auto& records = list.GetRecords();

    EXPECT_EQ(list.Find(L"img", true), records[0].get());
    EXPECT_EQ(list.Find(L"IMG", false), records[1].get());
    EXPECT_EQ(list.Find(L"img/logo.png", false), records[2].get());
    EXPECT_EQ(list.Find(L"img\\LOGO.png", false), records[2].get());
    EXPECT_EQ(list.Find(L"img/logo.png", true), nullptr);
    EXPECT_EQ(list.Find(L"logo.png", false), nullptr);
    EXPECT_EQ(list.Find(L"", false), nullptr);

    // The root may lack its final separator, and the name looked for may begin with one.
    CPublishFileList slashes(L"/www", L'/');
    slashes.Add(Record(L"/www/a/b.html", false));
    EXPECT_EQ(slashes.Find(L"\\a\\B.html", false), slashes.GetRecords()[0].get());
}

TEST_F(PublishTable, CheckedRowsAreTheOnesTheUserTicked)
{
    const STestEntry folder(L"/site/img", true);
    const STestEntry logo(L"/site/img/logo.png", false, &folder);
    CPublishFileList list(L"/site/", L'/');
    list.Add(std::make_unique<SPublishFileInfo>(folder));
    list.Add(std::make_unique<SPublishFileInfo>(logo));
    list.Add(Record(L"/site/index.html", false, kPublishChanged));
    list.Add(Record(L"/site/style.css", false, kPublishAdded));
    m_table.Fill(list);
    const auto& records = list.GetRecords();

    // Row 1 lies in the folder of row 0 and is ticked after one click, so ticking a folder does
    // not by itself pass the state on; a second change would have cleared it.
    ClickCheckBox(0);
    ClickCheckBox(1);
    ToggleWithSpace(2);
    EXPECT_TRUE(m_table.IsRowChecked(0));
    EXPECT_TRUE(m_table.IsRowChecked(1));
    EXPECT_TRUE(m_table.IsRowChecked(2));
    EXPECT_FALSE(m_table.IsRowChecked(3));
    // The ticked folder is left out of both results. Row 2 counts as a file but has no entry, so
    // only the logo appears among the entries.
    EXPECT_THAT(m_table.GetCheckedFiles(), ElementsAre(records[1].get(), records[2].get()));
    EXPECT_THAT(m_table.GetCheckedEntries(), ElementsAre(&logo));

    ClickCheckBox(1);
    EXPECT_FALSE(m_table.IsRowChecked(1));
    EXPECT_THAT(m_table.GetCheckedEntries(), IsEmpty());
    m_table.SetRowChecked(3, Qt::Checked);
    EXPECT_THAT(m_table.GetCheckedFiles(), ElementsAre(records[2].get(), records[3].get()));
}

TEST_F(PublishTable, FolderGivesItsStateToWhatLiesDirectlyInIt)
{
    const STestEntry site(L"/site", true);
    const STestEntry img(L"/site/img", true, &site);
    const STestEntry logo(L"/site/img/logo.png", false, &img);
    const STestEntry icons(L"/site/img/icons", true, &img);
    const STestEntry star(L"/site/img/icons/star.png", false, &icons);
    CPublishFileList list(L"/site", L'/');
    // These four rows are linked through GetParent, while the five added below have only their
    // names to show what lies where.
    for (const STestEntry* entry : {&img, &logo, &icons, &star})
        list.Add(std::make_unique<SPublishFileInfo>(*entry));
    list.Add(Record(L"/other/img", true));
    list.Add(Record(L"/other/img/a.gif", false));
    list.Add(Record(L"/other/img/deep/b.gif", false));
    list.Add(Record(L"/other/imgx/c.gif", false));
    list.Add(Record(L"/other/img.gif", false));
    m_table.Fill(list);

    const auto checked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < m_table.rowCount(); ++row) {
            if (m_table.IsRowChecked(row))
                rows.push_back(row);
        }
        return rows;
    };
    // Reaches the logo and the icons folder but not star.png one level deeper, and leaves the
    // folder's own row as it is.
    m_table.CheckFolderContents(0, Qt::Checked);
    EXPECT_THAT(checked(), ElementsAre(1, 2));
    // Without entries the names decide. Only a.gif lies directly in /other/img: deep/b.gif is a
    // level too low, and imgx and img.gif merely begin with the same letters.
    m_table.CheckFolderContents(4, Qt::Checked);
    EXPECT_THAT(checked(), ElementsAre(1, 2, 5));
    m_table.CheckFolderContents(0, Qt::Unchecked);
    EXPECT_THAT(checked(), ElementsAre(5));
    // Row 5 is a file, so it has no contents and the call changes nothing, not even its own tick.
    m_table.CheckFolderContents(5, Qt::Unchecked);
    EXPECT_THAT(checked(), ElementsAre(5));
}

} // namespace
