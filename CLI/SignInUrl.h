#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// The OAuth sign-in URL in one chunk of gcloud's error stream: the first
// "https://accounts.google.com/o/oauth2/auth..." up to the next white space.
// The chunk is looked at on its own: one that ends inside a multi-byte
// character is not valid UTF-8 and yields nothing, and a URL split across
// chunks is returned as far as this chunk holds it. Absent also when the
// matched text is not a valid URL.
std::optional<QUrl> signInUrlInChunk(const QByteArray &chunk);
