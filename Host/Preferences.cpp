/*
 * Keeps the program's preferences as text values, groups them on pages and lets a person edit them
 * in a dialog. The manager makes the variables: AddStored ties one to the settings store,
 * CreateVariable makes one that lives in memory. Whatever the source of a change, it ends in
 * SetString, which sets the value, writes it to the store where there is one, and then tells the
 * listeners. The dialog builds its editors from the pages' entries and hands their contents back
 * through SetByUser on Ok.
 */
#include "Host/Preferences.h"

#include "Host/Guard.h"
#include "Host/SettingsStore.h"

#include "SDK/Application.h"
#include "SDK/MainFrame.h"
#include "SDK/OutputPane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace QB::SDK;

namespace {

constexpr wchar_t kPreferencesSection[] = L"Preferences";
constexpr int kEditWidthInCharacters = 60;

// "1", "true" and "TRUE" are true; anything else, such as "yes" or an empty text, is false.
bool IsTrue(const std::wstring& value)
{
    return value == L"1" || QString::fromStdWString(value).compare("true", Qt::CaseInsensitive) == 0;
}

} // namespace

CPreferenceVariable::CPreferenceVariable(std::wstring key, CSettingsStore* store)
    : m_key(std::move(key)), m_store(store)
{
    // Without a store the variable starts empty and its value stays in memory.
    if (m_store)
        m_value = m_store->ReadString(kPreferencesSection, m_key);
}

std::wstring CPreferenceVariable::GetString()
{
    QMutexLocker lock(&m_mutex);
    return m_value;
}

void CPreferenceVariable::SetString(const std::wstring& value, int /*scope*/, int /*flags*/)
{
    {
        // The lock covers the assignment alone. A listener of sigChanged may call GetString, which
        // takes the same mutex, and a QMutex held by its own thread would block there for good.
        QMutexLocker lock(&m_mutex);
        m_value = value;
    }
    if (m_store && !m_password)
        m_store->WriteString(kPreferencesSection, m_key, value);
    // Announced even when the value is the same as before; SetByUser is what filters out equal
    // values.
    sigChanged(this);
}

bool CPreferenceVariable::GetBool(int /*scope*/, int /*flags*/)
{
    return IsTrue(GetString());
}

void CPreferenceVariable::SetBool(bool value, int scope, int flags)
{
    SetString(value ? L"1" : L"0", scope, flags);
}

void CPreferenceVariable::SetPassword(int isPassword)
{
    // Passing 0 makes the value storable again but leaves the editor kind as it is;
    // SetPasswordChar(0) then turns it back to Text.
    m_password = isPassword != 0;
    if (m_password)
        m_kind = EEditorKind::Password;
}

void CPreferenceVariable::SetList(const std::vector<std::wstring>& choices, int allowOtherText)
{
    m_kind = EEditorKind::List;
    m_choices.clear();
    for (const std::wstring& choice : choices)
        m_choices << QString::fromStdWString(choice);
    m_allowOtherText = allowOtherText != 0;
}

void CPreferenceVariable::SetFolderChooser(int /*flags*/)
{
    m_kind = EEditorKind::FolderChooser;
}

// While m_password is set, a 0 changes nothing, so a password's kind stays Password.
void CPreferenceVariable::SetPasswordChar(int character)
{
    // The editor masks with its own character; none means a plain text again.
    if (character != 0)
        m_kind = EEditorKind::Password;
    else if (m_kind == EEditorKind::Password && !m_password)
        m_kind = EEditorKind::Text;
}

void CPreferenceVariable::SetFileChooser(const std::wstring& filterName, const std::wstring& pattern)
{
    m_kind = EEditorKind::FileChooser;
    // "Keys" and "*.key" give "Keys (*.key)", the form of Qt's file dialog filters. Both texts go
    // into one arg call, so a "%2" inside the name is not replaced in turn.
    m_fileFilter = QString("%1 (%2)").arg(QString::fromStdWString(filterName), QString::fromStdWString(pattern));
}

void CPreferenceVariable::SetDescription(const std::wstring& description, int above)
{
    m_description = QString::fromStdWString(description);
    m_descriptionAbove = above != 0;
}

void CPreferenceVariable::SetByUser(const QString& value)
{
    // The dialog applies all its fields on Ok, so this keeps untouched ones from being stored and
    // announced. The comparison is by text: a stored "true" behind a ticked box differs from "1"
    // and is rewritten.
    if (QString::fromStdWString(GetString()) == value)
        return;
    // This runs in a slot of an editor, where an exception of a listener would end the program.
    const QString error = CallGuarded([&] { SetString(value.toStdWString(), 0, 0); });
    if (error.isEmpty())
        return;
    if (auto* host = dynamic_cast<IApplication*>(QCoreApplication::instance()))
        host->GetMainFrame()->GetOutputPane()->AddMessage(error.toStdWString(), LevelError);
}

void CPreferencePage::SetCaption(int group, const std::wstring& caption)
{
    m_captions[group] = QString::fromStdWString(caption);
}

QString CPreferencePage::Caption(int group) const
{
    // Looked up with find, so asking for a group without a caption adds none.
    const auto found = m_captions.find(group);
    return found == m_captions.end() ? QString() : found->second;
}

CPreferenceManager::~CPreferenceManager() = default;

IPreferenceVariable* CPreferenceManager::CreateVariable(const std::wstring& key)
{
    QMutexLocker lock(&m_mutex);
    // Each call makes a new variable, even for a key already in use. Callers keep the bare
    // pointer, which stays valid as the vector grows because the object itself does not move.
    m_created.push_back(std::make_unique<CPreferenceVariable>(key, nullptr));
    return m_created.back().get();
}

IPreferenceVariable* CPreferenceManager::GetVariable(const std::wstring& key)
{
    QMutexLocker lock(&m_mutex);
    const auto stored = m_stored.find(key);
    if (stored != m_stored.end())
        return stored->second.get();
    // Searched from the back, so of several created variables with one key the newest is found. A
    // stored variable of that key has already won.
    for (auto created = m_created.rbegin(); created != m_created.rend(); ++created) {
        if ((*created)->GetKey() == key)
            return created->get();
    }
    return nullptr;
}

IPreferencePage* CPreferenceManager::GetPage(const std::wstring& path)
{
    const QString pagePath = QString::fromStdWString(path);
    // Paths must match exactly, including case. An unknown path makes a new page, so the result is
    // not null.
    for (const auto& page : m_pages) {
        if (page->Path() == pagePath)
            return page.get();
    }
    m_pages.push_back(std::make_unique<CPreferencePage>(pagePath));
    return m_pages.back().get();
}

IPreferenceVariable* CPreferenceManager::AddBoolVariable(const std::wstring& key, IPreferencePage* page,
                                                         bool defaultValue, const std::wstring& label, int group,
                                                         int row, int column)
{
    CPreferenceVariable* variable = AddStored(key, page, defaultValue ? L"1" : L"0", label, group, row, column);
    variable->SetCheckBox();
    return variable;
}

IPreferenceVariable* CPreferenceManager::AddStringVariable(const std::wstring& key, IPreferencePage* page,
                                                           const std::wstring& defaultValue, const std::wstring& label,
                                                           int /*flags*/, int group, int row, int column)
{
    return AddStored(key, page, defaultValue, label, group, row, column);
}

std::vector<CPreferencePage*> CPreferenceManager::Pages() const
{
    std::vector<CPreferencePage*> pages;
    for (const auto& page : m_pages)
        pages.push_back(page.get());
    return pages;
}

CPreferenceVariable* CPreferenceManager::AddStored(const std::wstring& key, IPreferencePage* page,
                                                   const std::wstring& defaultValue, const std::wstring& label,
                                                   int group, int row, int column)
{
    CPreferenceVariable* variable = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // A key added before keeps its variable and value, and the new default is ignored; the
        // label below is still replaced.
        auto& stored = m_stored[key];
        if (!stored) {
            stored = std::make_unique<CPreferenceVariable>(key, &m_store);
            if (m_store.ReadString(kPreferencesSection, key).empty()) {
                // SetString writes to the store and calls listeners, which may come back to this
                // manager, so its mutex is released first. The reference into the map stays good,
                // since inserting into a std::map moves no element.
                lock.unlock();
                stored->SetString(defaultValue, 0, 0);
            }
        }
        variable = stored.get();
    }
    variable->SetLabel(label);
    // With a null page, or one of another class, the variable exists but gets no entry in the
    // dialog.
    if (auto* ownPage = dynamic_cast<CPreferencePage*>(page))
        ownPage->Add({variable, group, row, column});
    return variable;
}

CPreferencesDialog::CPreferencesDialog(CPreferenceManager& manager, QWidget* parent) : QDialog(parent)
{
    setObjectName("PreferencesDialog");
    setWindowTitle(tr("Preferences"));
    auto* pages = new QListWidget(this);
    auto* stack = new QStackedWidget(this);
    for (CPreferencePage* page : manager.Pages()) {
        pages->addItem(page->Path());
        auto* pageWidget = new QWidget(stack);
        auto* pageLayout = new QVBoxLayout(pageWidget);
        std::map<int, QGridLayout*> groups;
        for (const CPreferencePage::SEntry& entry : page->Entries()) {
            // A reference into the map: the first entry of a group finds null here and fills it
            // with the new grid. The boxes thus stand in the order in which groups first occur.
            QGridLayout*& grid = groups[entry.group];
            if (!grid) {
                auto* box = new QGroupBox(page->Caption(entry.group), pageWidget);
                grid = new QGridLayout(box);
                pageLayout->addWidget(box);
            }
            CPreferenceVariable* variable = entry.variable;
            // An entry takes two grid rows, the label above its field: row 3 becomes 6 and 7. A
            // negative row means below what is there, so after one text entry in row 0 the next
            // starts at 2.
            const int row = entry.row >= 0 ? entry.row * 2 : grid->rowCount();
            const int column = entry.column >= 0 ? entry.column : 0;
            if (variable->Kind() == EEditorKind::CheckBox) {
                auto* check = new QCheckBox(variable->Label(), grid->parentWidget());
                check->setChecked(variable->GetBool(0, 0));
                grid->addWidget(check, row, column);
                // The copied pointers stay usable because the manager owns the variable and the
                // dialog, through its child widgets, the check box.
                m_apply.push_back([=] { variable->SetByUser(check->isChecked() ? "1" : "0"); });
                continue;
            }
            auto* label = new QLabel(variable->Description().isEmpty() ? variable->Label() : variable->Description());
            label->setTextFormat(Qt::PlainText);
            auto* edit = new QLineEdit(QString::fromStdWString(variable->GetString()));
            edit->setObjectName(QString::fromStdWString(variable->GetKey()));
            // Lists of patterns run long: the field is wide, and it shows their start rather than their end.
            edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * kEditWidthInCharacters);
            edit->setCursorPosition(0);
            grid->addWidget(label, row, column);
            grid->addWidget(edit, row + 1, column);
            m_apply.push_back([=] { variable->SetByUser(edit->text()); });
        }
        pageLayout->addStretch();
        stack->addWidget(pageWidget);
    }
    // Connected before the first row is chosen, so that choice also reaches the stack. List and
    // stack are filled in the same loop, which makes a row number the index of its page.
    connect(pages, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    pages->setCurrentRow(0);
    pages->setMaximumWidth(220);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* body = new QHBoxLayout;
    body->addWidget(pages);
    body->addWidget(stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

void CPreferencesDialog::accept()
{
    // Closes the dialog first, so listeners run with it already hidden; its widgets still exist
    // and can be read. Cancel goes to reject and applies nothing.
    QDialog::accept();
    for (const auto& apply : m_apply)
        apply();
}
