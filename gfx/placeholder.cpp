// (filled in as the gfx routines land)
