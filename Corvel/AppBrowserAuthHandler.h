#pragma once

#include "CLI/BrowserAuthHandler.h"

#include <functional>

// Puts the sign-in URL that gcloud prints on the clipboard, so the user can
// paste it into a browser. It never opens a browser itself (gcloud's own
// sign-in flow does that where it can).
class AppBrowserAuthHandler : public BrowserAuthHandler {
public:
    // Called on the main thread once the address is on the clipboard.
    void setOnCopied(std::function<void()> onCopied) { m_onCopied = std::move(onCopied); }

    // Returns at once; the clipboard is written on the main thread.
    void handleAuthURL(const QUrl &url) override;

private:
    std::function<void()> m_onCopied;
};
