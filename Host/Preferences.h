/*
 * Declares the preference variables, the pages that lay them out, the manager that owns both, and
 * the dialog that edits them. Pages and dialog hold bare pointers to variables, so the manager has
 * to outlive the dialog, and the settings store the manager. A variable's value is guarded by a
 * mutex of its own, while its label, kind and other editor settings are not, so these are best set
 * before the variable is shared between threads.
 */
#pragma once

#include "SDK/Preferences.h"

#include <QDialog>
#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CSettingsStore;

/// How a variable is edited, as the property grid and the settings dialog read it.
enum class EEditorKind { Text, Numeric, CheckBox, List, FolderChooser, FileChooser, Password };

// One object is the variable, its editor and its control at once: GetEditor and GetControl return
// this, so their results live exactly as long as the variable and must not be freed.
class CPreferenceVariable final : public QB::SDK::IPreferenceVariable,
                                  public QB::SDK::IPreferenceEditor,
                                  public QB::SDK::IPreferenceControl {
public:
    /// A stored variable keeps its value in the settings store; the store outlives it.
    CPreferenceVariable(std::wstring key, CSettingsStore* store);

    std::wstring GetKey() override { return m_key; }
    std::wstring GetString() override;
    void SetString(const std::wstring& value, int scope, int flags) override;
    bool GetBool(int scope, int flags) override;
    void SetBool(bool value, int scope, int flags) override;
    void SetPassword(int isPassword) override;
    IPreferenceEditor* GetEditor() override { return this; }
    IPreferenceControl* GetControl() override { return this; }

    void SetLabel(const std::wstring& label) override { m_label = QString::fromStdWString(label); }
    void SetReadOnly() override { m_readOnly = true; }
    void SetNumeric() override { m_kind = EEditorKind::Numeric; }
    void SetCheckBox() override { m_kind = EEditorKind::CheckBox; }
    void SetList(const std::vector<std::wstring>& choices, int allowOtherText) override;
    void SetFolderChooser(int flags) override;
    void SetPasswordChar(int character) override;
    void SetAvailable(int available) override { m_available = available != 0; }
    void SetFileChooser(const std::wstring& filterName, const std::wstring& pattern) override;
    void SetDescription(const std::wstring& description, int above) override;

    QString Label() const { return m_label; }
    EEditorKind Kind() const { return m_kind; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsAvailable() const { return m_available; }
    // Says that the value is kept out of the store. Kind() can be Password without this, after
    // SetPasswordChar with a character other than 0.
    bool IsPassword() const { return m_password; }
    QStringList Choices() const { return m_choices; }
    bool AllowsOtherText() const { return m_allowOtherText; }
    QString FileFilter() const { return m_fileFilter; }
    QString Description() const { return m_description; }
    bool DescriptionAbove() const { return m_descriptionAbove; }
    /// Sets the value as the person gave it: the same as SetString, which announces the change.
    void SetByUser(const QString& value);

private:
    const std::wstring m_key;
    // Null for a variable made by CreateVariable, whose value is then not stored.
    CSettingsStore* const m_store;
    // Guards m_value alone.
    mutable QMutex m_mutex;
    std::wstring m_value;

    QString m_label;
    EEditorKind m_kind = EEditorKind::Text;
    bool m_readOnly = false;
    bool m_available = true;
    bool m_password = false;
    QStringList m_choices;
    bool m_allowOtherText = false;
    QString m_fileFilter;
    QString m_description;
    bool m_descriptionAbove = false;
};

class CPreferencePage final : public QB::SDK::IPreferencePage {
public:
    // Where a variable stands on its page. A negative row puts it below what its group already
    // holds, a negative column counts as 0.
    struct SEntry {
        // Owned by the manager, not by the page.
        CPreferenceVariable* variable;
        int group;
        int row;
        int column;
    };

    explicit CPreferencePage(QString path) : m_path(std::move(path)) {}

    void SetCaption(int group, const std::wstring& caption) override;

    QString Path() const { return m_path; }
    QString Caption(int group) const;
    const std::vector<SEntry>& Entries() const { return m_entries; }
    // Does not look for duplicates: a variable added twice has two entries.
    void Add(const SEntry& entry) { m_entries.push_back(entry); }

private:
    QString m_path;
    // Titles by group number. They may be set before or after the group's entries, as long as it
    // is before the dialog is built.
    std::map<int, QString> m_captions;
    std::vector<SEntry> m_entries;
};

/// Owns every variable and page until the host ends.
class CPreferenceManager final : public QB::SDK::IPreferenceManager {
public:
    explicit CPreferenceManager(CSettingsStore& store) : m_store(store) {}
    ~CPreferenceManager();

    QB::SDK::IPreferenceVariable* CreateVariable(const std::wstring& key) override;
    QB::SDK::IPreferenceVariable* GetVariable(const std::wstring& key) override;
    QB::SDK::IPreferencePage* GetPage(const std::wstring& path) override;
    QB::SDK::IPreferenceVariable* AddBoolVariable(const std::wstring& key, QB::SDK::IPreferencePage* page,
                                                  bool defaultValue, const std::wstring& label, int group, int row,
                                                  int column) override;
    QB::SDK::IPreferenceVariable* AddStringVariable(const std::wstring& key, QB::SDK::IPreferencePage* page,
                                                    const std::wstring& defaultValue, const std::wstring& label,
                                                    int flags, int group, int row, int column) override;

    std::vector<CPreferencePage*> Pages() const;

private:
    // The common part of both Add methods: finds or makes the variable of the key, gives it its
    // default when the store has no text for it, and puts it on the page.
    CPreferenceVariable* AddStored(const std::wstring& key, QB::SDK::IPreferencePage* page,
                                   const std::wstring& defaultValue, const std::wstring& label, int group, int row,
                                   int column);

    CSettingsStore& m_store;
    // Guards m_stored and m_created. It is not held for m_pages, so pages are to be made and
    // listed on one thread.
    mutable QMutex m_mutex;
    // One variable for each key, tied to the store; GetVariable looks here first.
    std::map<std::wstring, std::unique_ptr<CPreferenceVariable>> m_stored;
    // Variables without a store, in the order they were made; keys may repeat.
    std::vector<std::unique_ptr<CPreferenceVariable>> m_created;
    std::vector<std::unique_ptr<CPreferencePage>> m_pages;
};

/// The settings dialog: one page of the manager after the other, applied on Ok.
class CPreferencesDialog : public QDialog {
public:
    // Reads the pages once, here; variables added later do not appear in an open dialog.
    CPreferencesDialog(CPreferenceManager& manager, QWidget* parent);

    void accept() override;

private:
    // One action for each entry, in page order, that passes the editor's content to SetByUser.
    // They hold bare pointers to variables and widgets.
    std::vector<std::function<void()>> m_apply;
};
