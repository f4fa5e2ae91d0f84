// (filled in as the player routines land)
