#include "Corvel/ErrorText.h"

namespace ErrorText {

QString firstLine(const AppError &error)
{
    // For a failed gcloud run, its ERROR line: the exit status says nothing.
    return error.headline().section(u'\n', 0, 0).trimmed();
}

} // namespace ErrorText
