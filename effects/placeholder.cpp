// (filled in as the effects routines land)
