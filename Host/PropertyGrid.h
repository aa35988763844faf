#pragma once

#include "SDK/PropertyGrid.h"

#include <boost/signals2/connection.hpp>

#include <QWidget>

#include <memory>
#include <vector>

class CPreferenceVariable;
class QTreeWidget;
class QTreeWidgetItem;

class CPropertySet final : public QB::SDK::IPropertySet {
public:
    struct SRow {
        CPreferenceVariable* variable;
        QString group;
    };

    explicit CPropertySet(QString name) : m_name(std::move(name)) {}

    void AddVariable(QB::SDK::IPreferenceVariable* variable, const std::wstring& group) override;
    void Release() override { m_released = true; }

    QString Name() const { return m_name; }
    const std::vector<SRow>& Rows() const { return m_rows; }
    bool IsReleased() const { return m_released; }

private:
    QString m_name;
    std::vector<SRow> m_rows;
    bool m_released = false;
};

/// The property grid: the rows of one set under their groups, each with the editor its variable asks for. A row that is
/// not available is shown disabled. An edit is handed to the variable when the editor is left, and a variable that
/// changes shows its new value; a handler of that change may show another set meanwhile.
class CPropertyGrid : public QWidget, public QB::SDK::IPropertyGrid {
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    QB::SDK::IPropertySet* CreatePropertySet(const std::wstring& name) override;
    void ShowPropertySet(QB::SDK::IPropertySet* set) override;
    QB::SDK::IPropertySet* GetActivePropertySet() override;
    void ClearProperties() override;
    void ShowOptions(int flags) override;

    QTreeWidget* Tree() const { return m_tree; }
    /// The editor of a shown variable, for tests; null when it is not shown.
    QWidget* EditorOf(const std::wstring& key) const;
    /// What ShowOptions brings into view.
    void SetShowHandler(std::function<void()> handler) { m_showHandler = std::move(handler); }

private:
    void Rebuild();
    QWidget* MakeEditor(CPreferenceVariable* variable);

    QTreeWidget* m_tree;
    std::vector<std::unique_ptr<CPropertySet>> m_sets;
    CPropertySet* m_active = nullptr;
    std::vector<boost::signals2::scoped_connection> m_watches;
    std::function<void()> m_showHandler;
};
