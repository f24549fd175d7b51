// Built from every object of Strokara's Widgets-free engine and nothing of
// Qt Widgets: it links only while no engine file needs Widgets. Running it
// lays one stroke with the engine, so the program is a working one.

#include "strokara/Strokara.h"
#include "strokara/stroke/LineProcess.h"

#include <cstdio>

int main()
{
    LPParaObj block;
    lpInitParaObj(&block);
    LPParaObj *previous = lpSetParaObj(&block);
    lpStartLine(LPPosition{10, 10});
    const uint32_t dabs = lpAppendingLine(true, LPPosition{90, 40});
    lpSetParaObj(previous);
    std::printf("strokara %s engine: %u dabs\n", strokara::libraryVersion(), dabs);
    return dabs > 0 ? 0 : 1;
}
