#pragma once

#include "Models/AppError.h"

#include <QString>

#include <expected>

#include <ctime>

// The file a shell's prompt segment compares gcloud's files with
// ([[ FILE -nt STAMP ]]) to learn, without starting a process, whether
// `corvel status` must run again. One stamp per shell, in a directory private
// to the user. Its time is when the last read began, less a margin for the
// coarse clock file systems stamp files with, so a change made while the read
// ran is seen at the next prompt rather than lost.
class PromptStamp {
public:
    // Notes the time; construct it before reading anything.
    explicit PromptStamp(QString path);

    // Sets the stamp's time, creating it and its directory when needed. A
    // stamp that cannot be written, or a directory that is not the user's
    // alone, is left alone: the segment then asks again at every prompt, which
    // costs time and nothing else.
    void mark() const;

    // Where `corvel init` puts the stamps: "corvel-prompt" in the user's
    // private runtime directory ($XDG_RUNTIME_DIR, else Corvel's fallback
    // under the cache directory), or why there is none.
    static std::expected<QString, AppError> directory();

    // How much earlier than the read the stamp is dated.
    static constexpr long marginMs = 50;

private:
    QString m_path;
    timespec m_readStart{};
};
