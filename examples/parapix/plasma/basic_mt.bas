# basic_mt.bas - an endless plasma for Parapix: colour waves that drift
# across the window until you click it (every thread then stops with -900).
#
# Each of the three threads repaints every third row, frame after frame,
# so you can watch the rows of the three threads cross each other. Run
# Parapix in this folder: it reads basic_mt.bas from the current directory.

# A palette of 256 colours that loops smoothly: deep blue, purple, orange,
# gold and back.
dim pal(256)
for i = 0 to 255
  a = i * 2 * pi / 256
  pal(i) = mkrgb(128 + 127 * sin(a), 80 + 75 * sin(a + 2.1), 150 + 105 * sin(a + 4.2))
next

dim wx(win_width), wy(win_height)
t = 0
$frame
  # Two waves along x and two along y, each moving at its own speed.
  for x = 0 to win_width - 1
    wx(x) = 32 * sin(x * 0.021 + t) + 32 * sin(x * 0.0073 - t * 0.7)
  next
  for y = thread_id to win_height - 1 step thread_cnt
    wy(y) = 32 * sin(y * 0.017 - t * 1.3) + 32 * cos(y * 0.009 + t * 0.4)
  next
  shift = t * 20
  for y = thread_id to win_height - 1 step thread_cnt
    row = wy(y) + 128 + shift
    for x = 0 to win_width - 1
      @pset x, y, pal((wx(x) + row) % 256)
    next
  next
  t = t + 0.15
goto frame
