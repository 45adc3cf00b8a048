#pragma once

#include <QObject>

// Lets the one who started a gcloud run stop it (a sign-in the user gives
// up). Cancelling is final; a run that starts after it is stopped at once.
class RunCancellation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};
