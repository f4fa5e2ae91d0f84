// (filled in as the program frame lands)
