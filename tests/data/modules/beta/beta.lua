_G.trail = (_G.trail or '') .. 'beta '
