#include "Corvel/ErrorText.h"

namespace ErrorText {

QString firstLine(const AppError &error)
{
    return error.errorDescription().section(u'\n', 0, 0).trimmed();
}

} // namespace ErrorText
