# mandelbrot.bas - the Mandelbrot set in qldesk's graphics window, one pixel
# at a time. Each point c of the plane gets the number of steps that
# z = z * z + c takes to leave the circle of radius 2; points that never
# leave within the limit belong to the set and stay black.

limit = 64
scale = 2.5 / win_height: # the picture spans 2.5 units from top to bottom
@gcls

for py = 0 to win_height - 1
  ci = (py - win_height / 2) * scale
  for px = 0 to win_width - 1
    cr = (px - win_width * 0.68) * scale
    zr = 0: zi = 0
    for n = 0 to limit - 1
      t = zr * zr - zi * zi + cr
      zi = 2 * zr * zi + ci
      zr = t
      break zr * zr + zi * zi > 4
    next
    # Outside the set: a colour that runs from deep blue through orange to white.
    if n < limit then @pset px, py, mkrgb(n * 12, n * n / 16, 120 + n * 2)
  next
next
@textout 8, 8, mkrgb(255, 255, 255), "Mandelbrot set, "; limit; " steps"
