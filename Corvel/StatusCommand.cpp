#include "Corvel/StatusCommand.h"

#include <QTextStream>

namespace StatusCommand {

int run(const QStringList &)
{
    // Filled in together with the configuration reader.
    QTextStream(stderr) << "corvel status: not available yet\n";
    return 1;
}

} // namespace StatusCommand
