// The music generator's interface: compose the module and write it.
#pragma once

#include "tools/gen_music/module_file.h"
#include "tools/gen_music/song.h"
