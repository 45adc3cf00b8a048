#pragma once

#include <QUrl>

// Receives the OAuth sign-in URL that gcloud prints during a browser sign-in.
// May be called from any thread, possibly more than once per run.
class BrowserAuthHandler {
public:
    virtual ~BrowserAuthHandler() = default;
    virtual void handleAuthURL(const QUrl &url) = 0;
};
