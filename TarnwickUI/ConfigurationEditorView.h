#pragma once

#include "Models/Configuration.h"

#include <QWidget>

class AuthStateManager;
class ConfigurationEditorList;
class ConfigurationListModel;
class QDialog;
class QLineEdit;
class QPushButton;
class Spinner;

// The manager window's "Configurations" tab: every named gcloud configuration
// with its project, account and region; "Activate" and delete for all but the
// active one; and a sheet that creates a new configuration. Every change goes
// through the state object, whose error banner reports failures.
class ConfigurationEditorView : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationEditorView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    ConfigurationEditorList *list() const { return m_list; }
    ConfigurationListModel *model() const { return m_model; }
    // The row of a configuration, in list order; -1 when not listed.
    int row(const QString &name) const;

private:
    void buildSheet();
    // Deleting a configuration loses its properties: asked first, Cancel the default.
    void confirmDelete(const QString &name);
    void openSheet();
    void cancelSheet();
    void create();
    void updateSheetButtons();

    AuthStateManager &m_state;
    ConfigurationListModel *m_model;
    ConfigurationEditorList *m_list;
    QPushButton *m_openSheet;

    // The create sheet, a window-modal dialog over the manager window. Closing
    // it by Escape or the window's close control keeps the typed name.
    QDialog *m_sheet = nullptr;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_create = nullptr;
    Spinner *m_creating = nullptr;
    int m_creationsRunning = 0;
};
