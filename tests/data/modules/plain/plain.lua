plainGlobal = 'written by plain'
