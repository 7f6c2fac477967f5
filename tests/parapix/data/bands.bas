# bands.bas - a picture without chance in it: each thread draws every third
# row of a band 40 rows high, its colour made of the place and the thread.
# The Linux and the Windows tests compare the picture it leaves.
for y = thread_id to 39 step thread_cnt
  for x = 0 to win_width - 1
    @pset x, y + 100, mkrgb(x % 256, y * 6, thread_id * 120)
  next
next
