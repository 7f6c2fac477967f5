# basic_mt.bas - the Mandelbrot set, drawn by Parapix's three threads at once.
#
# Every thread runs this same program in a context of its own. thread_id
# (0, 1 or 2) tells it which rows are its own: it takes every third row,
# starting at its number. Outside the set the colour says how fast a point
# escapes; inside it each thread leaves its own dark tint, so the stripes
# show which thread drew which row.

maxit = 160
# The picture: x from -2.35 to 0.85, y from -1.2 to 1.2 (square pixels).
scale = 3.2 / win_width
left = -2.35
top = 1.2

# The tint of this thread inside the set: dark red, green or blue.
inside = mkrgb(120 * (thread_id = 0), 100 * (thread_id = 1), 140 * (thread_id = 2))

# The palette outside the set: five colours along a loop, navy to sky blue
# to white to gold to black and back, read at the position s (0 to 1).
data 0, 0, 7, 100
data 0.16, 32, 107, 203
data 0.42, 237, 255, 255
data 0.6425, 255, 170, 0
data 0.8575, 0, 2, 0
data 1, 0, 7, 100
dim pos(6), red(6), green(6), blue(6)
for k = 0 to 5: read pos(k), red(k), green(k), blue(k): next

for py = thread_id to win_height - 1 step thread_cnt
  ci = top - py * scale
  for px = 0 to win_width - 1
    cr = left + px * scale
    zr = 0: zi = 0: zr2 = 0: zi2 = 0
    for n = 1 to maxit
      zi = 2 * zr * zi + ci
      zr = zr2 - zi2 + cr
      zr2 = zr * zr: zi2 = zi * zi
      break zr2 + zi2 > 256
    next
    if n > maxit then
      @pset px, py, inside
    else
      # A smooth escape count keeps the colours free of bands.
      mu = n + 1 - ln(ln(zr2 + zi2) / 2) / ln(2)
      s = frac(sqrt(mu) * 0.3 + 0.55)
      k = 0
      for k = 0 to 4: break s < pos(k + 1): next
      f = (s - pos(k)) / (pos(k + 1) - pos(k))
      @pset px, py, mkrgb(red(k) + (red(k + 1) - red(k)) * f, green(k) + (green(k + 1) - green(k)) * f, blue(k) + (blue(k + 1) - blue(k)) * f)
    endif
  next
next
