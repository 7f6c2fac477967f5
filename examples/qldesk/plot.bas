# plot.bas - two functions plotted over axes with tick marks and labels:
# sin(x) and a damped cosine, from -2 pi to 2 pi.

white = mkrgb(255, 255, 255): grey = mkrgb(200, 200, 200)
ox = win_width / 2: oy = win_height / 2: # where the axes cross
sx = 45: sy = 160: # pixels per unit on each axis

@gcls white
# Grid lines and tick labels at every whole unit.
for k = -7 to 7
  @line ox + k * sx, 20, ox + k * sx, win_height - 20, grey
  if k <> 0 then @textout ox + k * sx - 4, oy + 6, 0, k
next
for k = -1 to 1 step 0.5
  @line 20, oy - k * sy, win_width - 20, oy - k * sy, grey
  if k <> 0 then @textout ox + 6, oy - k * sy - 14, 0, k
next
# The axes themselves, with arrow heads.
@line 10, oy, win_width - 10, oy, 0
@line ox, 10, ox, win_height - 10, 0
@line win_width - 10, oy, win_width - 18, oy - 4, 0
@line win_width - 10, oy, win_width - 18, oy + 4, 0
@line ox, 10, ox - 4, 18, 0
@line ox, 10, ox + 4, 18, 0
@textout win_width - 24, oy - 22, 0, "x"
@textout ox + 8, 6, 0, "y"

# Each curve is a chain of short lines from one pixel column to the next.
for curve = 0 to 1
  colour = mkrgb(220, 30, 30)
  if curve = 1 then colour = mkrgb(30, 80, 220)
  for px = 20 to win_width - 20
    x = (px - ox) / sx
    y = sin(x)
    if curve = 1 then y = cos(2 * x) * exp(-abs(x) / 3)
    py = oy - y * sy
    if px > 20 then @line px - 1, last, px, py, colour
    last = py
  next
next
@textout 24, 24, mkrgb(220, 30, 30), "y = sin(x)"
@textout 24, 42, mkrgb(30, 80, 220), "y = cos(2x) exp(-|x| / 3)"
