// The sign-in URL matcher on arbitrary chunks of gcloud's error stream. What
// it hands on goes to the clipboard as the sign-in link, so it must be a valid
// https URL on Google's sign-in host and path, taken from a valid UTF-8 chunk.
#include "CLI/SignInUrl.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray chunk =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto url = signInUrlInChunk(chunk);
    if (!url)
        return 0;
    check(chunk.isValidUtf8() && url->isValid());
    check(url->scheme() == QLatin1StringView("https"));
    check(url->host() == QLatin1StringView("accounts.google.com"));
    check(url->userInfo().isEmpty() && url->port() == -1);
    check(url->path().startsWith(QLatin1StringView("/o/oauth2/auth")));
    // As the clipboard gets it.
    const QString text = url->toString(QUrl::FullyEncoded);
    check(text.startsWith(QLatin1StringView("https://accounts.google.com/o/oauth2/auth")));
    for (const QChar ch : text)
        check(!ch.isSpace());
    return 0;
}
