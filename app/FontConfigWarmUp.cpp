/*
 * Starts FcInit on a thread at construction; wait joins it, and any later wait does nothing.
 */
#include "app/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp()
    : thread_([] { FcInit(); })
{ }

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (thread_.joinable())
        thread_.join();
}
