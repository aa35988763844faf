#pragma once

#include "Host/ComponentHost.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class CTextDocument;
class QDialog;
class QTreeWidget;
class QTreeWidgetItem;

/// Serves events until the condition holds; false after a minute, which only a fault takes.
bool ServeUntil(const std::function<bool()>& condition);

/// Answers every modal dialog that opens while it lives, each once, from inside the dialog's own event loop: the
/// answer function clicks or types what a person would, and the titles seen are kept in order. Of the answerers
/// alive, the youngest answers.
class CDialogAnswerer {
public:
    using CAnswer = std::function<void(QDialog&)>;
    explicit CDialogAnswerer(CAnswer answer);
    ~CDialogAnswerer();
    CDialogAnswerer(const CDialogAnswerer&) = delete;
    CDialogAnswerer& operator=(const CDialogAnswerer&) = delete;
    QStringList Seen() const { return m_seen; }

private:
    void Poll();

    static std::vector<CDialogAnswerer*> s_answerers;
    CAnswer m_answer;
    QTimer m_poll;
    QPointer<QDialog> m_last;
    QStringList m_seen;
};

/// Clicks the button with that caption (mnemonics ignored); a failure when the dialog has none.
void ClickButton(QDialog& dialog, const QString& caption);
/// The dialog's text: its labels' texts joined, to tell one question from another.
QString DialogText(QDialog& dialog);

/// What a connection dialog is filled with.
struct SConnectionForm {
    bool sftp = false;
    QString label;
    int port = 0;
    QString user;
    QString password;
    /// An SFTP connection's key file, which lets the next run log in without the password.
    QString privateKey;
    QString remoteFolder;
    QString localFolder;
};

/// The stand-in host with the plug-in loaded from its library, driven by key and mouse events only. Each run of the
/// host is the main loop, as in the program, and ends with File > Quit.
class CJourneyTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Loads the plug-in, starts the host's components and runs the steps inside the host's main loop; returns once
    /// the steps have quit the host (or failed, which quits it too).
    void RunHost(const std::function<void()>& steps);
    /// File > Quit, by mouse.
    void Quit();
    /// Presses the key in the widget's window, made the active one first.
    void Shortcut(QWidget* target, int key, Qt::KeyboardModifiers modifiers);

    /// The explorer's tree and table, found by their classes since the plug-in's types are its own.
    QTreeWidget* Tree();
    QTreeWidget* Table();
    /// Clicks the explorer panel's toolbar button with that text.
    void ClickTool(const QString& text);

    /// The row at the path of texts from a top-level row; null when it is not (yet) there.
    static QTreeWidgetItem* Row(QTreeWidget* view, const QStringList& path);
    /// Waits for the row, listing the folders on the way by double clicks where they are not yet shown.
    QTreeWidgetItem* ExpandTo(QTreeWidget* view, const QStringList& path);
    /// The texts of the rows below the parent, or of the top-level rows.
    static QStringList Texts(QTreeWidget* view, QTreeWidgetItem* parent = nullptr);
    /// Where a person clicks the row.
    static QPoint PointOf(QTreeWidget* view, QTreeWidgetItem* row);
    /// The row, once the view shows it; null, and a failure, when it does not.
    QTreeWidgetItem* ShownRow(QTreeWidget* view, const QStringList& path);
    /// Clicks the row and waits until it is the current one.
    void Click(QTreeWidget* view, const QStringList& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void DoubleClick(QTreeWidget* view, const QStringList& path);
    void Key(QTreeWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Double clicks the rows of the folders on the way in the table, from the roots down.
    void ShowInTable(const QStringList& path);

    /// Double clicks "<Create new>" below the servers root and fills and saves the connection dialog; waits for the
    /// connection's row.
    QTreeWidgetItem* CreateConnection(const SConnectionForm& form);

    /// The open document whose file name is this, with its remote link; null when there is none.
    static CTextDocument* RemoteDocument(const QString& fileName);

    /// Every file and folder below the folder, by relative path; a folder's value is "<folder>".
    static QMap<QString, QByteArray> Snapshot(const QString& folder);

    QTemporaryDir m_scratch;
    std::unique_ptr<CComponentHost> m_components;
    int m_runs = 0;
};
