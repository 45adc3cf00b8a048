#pragma once

#include "Models/Configuration.h"

#include <QWidget>

class AuthStateManager;
class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;

// The manager window's "Configurations" tab: every named gcloud configuration
// with its project, account and region; "Activate" and delete for all but the
// active one; and a sheet that creates a new configuration. Every change goes
// through the state object, whose error banner reports failures.
class ConfigurationEditorView : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurationEditorView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    // The row of a configuration, in list order; null when not listed.
    QWidget *row(const QString &name) const;
    QList<QWidget *> rows() const { return m_rows; }

private:
    void rebuildRows();
    QWidget *makeRow(const Configuration &configuration);
    void buildSheet();
    // Deleting a configuration loses its properties: asked first, Cancel the default.
    void confirmDelete(const QString &name);
    void openSheet();
    void cancelSheet();
    void create();
    void updateSheetButtons();

    AuthStateManager &m_state;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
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
