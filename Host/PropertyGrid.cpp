/*
 * Builds a two-column tree from the rows of the active property set and keeps each editor and its
 * variable in step. Showing or clearing a set ends in Rebuild, which drops the old editors, groups
 * the rows and asks MakeEditor for a widget that fits the variable's kind. Edits travel from the
 * widget to the variable through SetByUser; changes travel back through sigChanged to ShowValue,
 * which takes care not to count as an edit itself. Rows added to a set appear only at the next
 * Rebuild, so a set is filled before it is shown.
 */
#include "Host/PropertyGrid.h"

#include "Host/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace QB::SDK;

namespace {

QString ValueOf(CPreferenceVariable* variable)
{
    return QString::fromStdWString(variable->GetString());
}

/// A line edit that hands its text to the variable when the person leaves it or presses Enter.
QLineEdit* MakeLineEdit(CPreferenceVariable* variable, QWidget* parent)
{
    auto* edit = new QLineEdit(ValueOf(variable), parent);
    // A long value shows its beginning, as a path or a size is read from there.
    edit->setCursorPosition(0);
    // editingFinished also comes when the focus merely passes through, so the modified flag, which
    // typing sets and setText clears, tells whether there is anything to hand over. It is cleared
    // before SetByUser, because ShowValue leaves a focused, modified edit alone and would
    // otherwise not show the value if the variable changes during the call.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [variable, edit] {
        if (edit->isModified()) {
            edit->setModified(false);
            variable->SetByUser(edit->text());
        }
    });
    return edit;
}

/// A line edit with a button that chooses a folder or a file.
QWidget* MakeChooser(CPreferenceVariable* variable, bool folder, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLineEdit* edit = MakeLineEdit(variable, box);
    auto* button = new QToolButton(box);
    button->setText("...");
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, box, [variable, edit, folder] {
        const QString chosen =
            folder ? QFileDialog::getExistingDirectory(edit->window(), {}, edit->text())
                   : QFileDialog::getOpenFileName(edit->window(), {}, edit->text(), variable->FileFilter());
        // A cancelled dialog gives an empty text, and the variable then keeps its value.
        if (chosen.isEmpty())
            return;
        // setText leaves the edit unmodified, so leaving it later does not hand over the same path
        // again; hence the direct SetByUser.
        edit->setText(chosen);
        variable->SetByUser(chosen);
    });
    box->setFocusProxy(edit);
    return box;
}

// Brings a changed variable into its editor. The signals of check boxes and combo boxes are
// blocked meanwhile, or the new state of a check box would return through toggled as an edit by
// the person.
void ShowValue(QWidget* editor, CPreferenceVariable* variable)
{
    const QString value = ValueOf(variable);
    if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        const QSignalBlocker block(check);
        check->setChecked(variable->GetBool(0, 0));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker block(combo);
        // A chooser is a plain widget around its line edit, so the edit is looked up among the
        // children when the editor is not one itself.
        combo->setCurrentText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor); edit || (edit = editor->findChild<QLineEdit*>())) {
        // Text that is being typed is not overwritten: only an edit that has both the focus and
        // unsaved typing is skipped.
        if (!edit->hasFocus() || !edit->isModified()) {
            edit->setText(value);
            edit->setCursorPosition(0);
        }
    }
}

} // namespace

void CPropertySet::AddVariable(IPreferenceVariable* variable, const std::wstring& group)
{
    // Only variables of the host's own class can provide an editor kind and a label; a null
    // pointer or another implementation adds no row.
    if (auto* own = dynamic_cast<CPreferenceVariable*>(variable))
        m_rows.push_back({own, QString::fromStdWString(group)});
}

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this))
{
    setObjectName("PropertyGrid");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
}

CPropertyGrid::~CPropertyGrid()
{
    // The handlers hold plain pointers to editors, so they are disconnected before the QWidget
    // base destroys the tree with them.
    m_watches.clear();
}

IPropertySet* CPropertyGrid::CreatePropertySet(const std::wstring& name)
{
    // The grid owns the set. The returned pointer stays valid while more sets are added, as the
    // vector moves the unique_ptrs and not the sets.
    m_sets.push_back(std::make_unique<CPropertySet>(QString::fromStdWString(name)));
    return m_sets.back().get();
}

void CPropertyGrid::ShowPropertySet(IPropertySet* set)
{
    m_active = nullptr;
    // Only a set created by this grid can become active; null or a foreign set leaves the grid
    // empty.
    for (const auto& own : m_sets) {
        if (own.get() == set)
            m_active = own.get();
    }
    Rebuild();
}

IPropertySet* CPropertyGrid::GetActivePropertySet()
{
    return m_active;
}

void CPropertyGrid::ClearProperties()
{
    // The set itself stays in m_sets and can be shown again.
    m_active = nullptr;
    Rebuild();
}

void CPropertyGrid::ShowOptions(int /*flags*/)
{
    if (m_showHandler)
        m_showHandler();
}

// Finds the row by the key that Rebuild stored in its first column. For a folder or file variable
// the result is the box around the line edit and the button.
QWidget* CPropertyGrid::EditorOf(const std::wstring& key) const
{
    for (QTreeWidgetItemIterator item(m_tree); *item; ++item) {
        if ((*item)->data(0, Qt::UserRole).toString().toStdWString() == key)
            return m_tree->itemWidget(*item, 1);
    }
    return nullptr;
}

void CPropertyGrid::Rebuild()
{
    // This may run inside a handler of an editor that is about to go, so editors are removed later rather than now.
    m_watches.clear();
    for (QTreeWidgetItemIterator item(m_tree); *item; ++item) {
        if (QWidget* editor = m_tree->itemWidget(*item, 1)) {
            m_tree->removeItemWidget(*item, 1);
            // Deletion waits for the event loop, so the editor is hidden to vanish at once.
            editor->hide();
            editor->deleteLater();
        }
    }
    m_tree->clear();
    if (!m_active)
        return;
    std::map<QString, QTreeWidgetItem*> groups;
    for (const CPropertySet::SRow& row : m_active->Rows()) {
        // A group that is new to the map starts as null and gets its item at its first row. Groups
        // therefore stand in the order of their first rows, not by name: rows in groups B, A, B
        // give B with two rows, then A.
        QTreeWidgetItem*& group = groups[row.group];
        if (!group) {
            group = new QTreeWidgetItem(m_tree, {row.group});
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        CPreferenceVariable* variable = row.variable;
        auto* item = new QTreeWidgetItem(group, {variable->Label()});
        item->setData(0, Qt::UserRole, QString::fromStdWString(variable->GetKey()));
        if (!variable->Description().isEmpty())
            item->setToolTip(0, "<p style='white-space:pre'>" + variable->Description().toHtmlEscaped() + "</p>");
        QWidget* editor = MakeEditor(variable);
        m_tree->setItemWidget(item, 1, editor);
        if (!variable->IsAvailable()) {
            item->setDisabled(true);
            editor->setEnabled(false);
        }
        // The scoped connection ends when m_watches is cleared, which Rebuild does before it
        // removes the editors, so the captured editor is not used after its removal.
        m_watches.emplace_back(
            variable->sigChanged.connect([editor, variable](IPreferenceVariable*) { ShowValue(editor, variable); }));
    }
    m_tree->expandAll();
}

QWidget* CPropertyGrid::MakeEditor(CPreferenceVariable* variable)
{
    QWidget* viewport = m_tree->viewport();
    QWidget* editor = nullptr;
    switch (variable->Kind()) {
    case EEditorKind::CheckBox: {
        auto* check = new QCheckBox(viewport);
        // Set before the connection below, so that the initial state is not reported as an edit.
        check->setChecked(variable->GetBool(0, 0));
        connect(check, &QCheckBox::toggled, check,
                [variable](bool checked) { variable->SetByUser(checked ? "1" : "0"); });
        editor = check;
        break;
    }
    case EEditorKind::List: {
        auto* combo = new QComboBox(viewport);
        combo->addItems(variable->Choices());
        combo->setEditable(variable->AllowsOtherText());
        combo->setCurrentText(ValueOf(variable));
        // activated comes only from a choice by the person, not from setCurrentText.
        connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                [variable, combo](int) { variable->SetByUser(combo->currentText()); });
        // Only an editable combo box has a line edit; text typed there is handed over when the
        // edit is left or Enter is pressed.
        if (QLineEdit* edit = combo->lineEdit()) {
            connect(edit, &QLineEdit::editingFinished, combo,
                    [variable, combo] { variable->SetByUser(combo->currentText()); });
        }
        editor = combo;
        break;
    }
    case EEditorKind::FolderChooser:
    case EEditorKind::FileChooser:
        editor = MakeChooser(variable, variable->Kind() == EEditorKind::FolderChooser, viewport);
        break;
    case EEditorKind::Numeric: {
        QLineEdit* edit = MakeLineEdit(variable, viewport);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), edit));
        editor = edit;
        break;
    }
    case EEditorKind::Password: {
        QLineEdit* edit = MakeLineEdit(variable, viewport);
        edit->setEchoMode(QLineEdit::Password);
        editor = edit;
        break;
    }
    case EEditorKind::Text:
        editor = MakeLineEdit(variable, viewport);
        break;
    }
    // A read-only line edit still lets its text be scrolled and selected; other editors, a chooser
    // with its button included, are disabled as a whole.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setReadOnly(variable->IsReadOnly());
    else if (variable->IsReadOnly())
        editor->setEnabled(false);
    editor->setObjectName(QString::fromStdWString(variable->GetKey()));
    editor->setAutoFillBackground(true);
    return editor;
}
