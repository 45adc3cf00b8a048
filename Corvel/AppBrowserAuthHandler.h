#pragma once

#include "CLI/BrowserAuthHandler.h"

// Puts the sign-in URL that gcloud prints on the clipboard, so the user can
// paste it into a browser. It never opens a browser itself (gcloud's own
// sign-in flow does that where it can).
class AppBrowserAuthHandler : public BrowserAuthHandler {
public:
    // Returns at once; the clipboard is written on the main thread.
    void handleAuthURL(const QUrl &url) override;
};
