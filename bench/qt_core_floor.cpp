// bench_prompt's floor for any process on Qt Core: a program that loads the
// library and does nothing else.

#include <QtGlobal>

int main()
{
    return qVersion() ? 0 : 1;
}
