#pragma once

#include "Models/AppError.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class SmallButton;
class QToolButton;

// One error, with a dismiss control and, when a retry callback is given, a
// "Retry" button. It shows what it is given and reports presses through the
// callbacks, synchronously.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    // An empty onRetry means no "Retry" button.
    ErrorBanner(const AppError &error, std::function<void()> onDismiss,
                std::function<void()> onRetry = {}, QWidget *parent = nullptr);

    const AppError &error() const { return m_error; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppError m_error;
    std::function<void()> m_onDismiss;
    std::function<void()> m_onRetry;
    ElidedLabel *m_message;
    SmallButton *m_retry = nullptr;
    QToolButton *m_dismiss;
};
