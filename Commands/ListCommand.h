#pragma once

#include <QStringList>

// `corvel list configurations|accounts|projects`: one name a line, for shell
// completion and scripts. Reads gcloud's files and the project list the tray
// application last saved; never runs gcloud.
namespace ListCommand {
int run(const QStringList &arguments);
}
