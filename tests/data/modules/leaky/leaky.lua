leaked = 1
error('leaky fails after writing')
