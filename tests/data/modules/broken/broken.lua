error('broken on purpose')
