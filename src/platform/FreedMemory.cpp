#include "platform/FreedMemory.h"

// Any C library header says whether the library is glibc.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace FreedMemory {

void returnToSystem()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}
