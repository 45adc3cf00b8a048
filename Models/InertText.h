#pragma once

#include <QByteArray>
#include <QString>

// Text read from gcloud's files, from gcloud itself or from Corvel's own
// settings, made inert for wherever it is shown: a terminal, a shell prompt,
// a completion, a label in the popup. Nothing in the result can move the
// cursor, set the window title, write the clipboard or reorder what is
// around it; each such character is shown as an escape instead. No real
// gcloud name holds one, so what users normally see is unchanged.
namespace InertText {

// C0 and C1 control characters and DEL; the bidirectional formatting
// characters (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), which
// can make "test\u202edorp" read as "testprod"; the line and paragraph
// separators U+2028 and U+2029.
bool isControl(QChar c);

// One line: "\n", "\t", "\r", any other control character below U+0100 as
// "\xNN" and the others as "\uNNNN".
QString oneLine(const QString &text);

// The same, keeping line breaks and tabs: for text meant to span lines
// (gcloud's error output, a message with its advice below it).
QString lines(const QString &text);

// For a shell's prompt variable, which prompts are often built from in a way
// that expands it again (PS1="...$CORVEL_PROMPT..." in PROMPT_COMMAND, zsh's
// prompt_subst): every control character and every character that bash, zsh
// or fish expand in a prompt ($ ` \ % !) as "<U+XXXX>", so that no backslash,
// dollar or percent sign is left to expand.
QString forPrompt(const QString &text);

// JSON text as QJsonDocument writes it, with the controls it leaves raw
// (DEL, C1, the bidirectional and separator characters) written as "\uNNNN"
// escapes: the same document, safe to print on a terminal.
QByteArray json(const QByteArray &document);

} // namespace InertText
