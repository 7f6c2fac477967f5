# barchart.bas - a bar chart of the monthly sales that write_sales.bas put
# into sales.dat (run that one first).

@open "sales.dat" for input as 1
bytes = fsize(1)
@read 1, months
dim sales(months)
highest = 0
for m = 0 to months - 1
  @read 1, sales(m)
  if sales(m) > highest then highest = sales(m)
next
@close 1

white = mkrgb(255, 255, 255): black = 0
left = 60: bottom = win_height - 50: top = 60
width = (win_width - left - 30) / months
@gcls white
@textout left, 20, black, "Sales per month ("; months; " months read from the "; bytes; " bytes of sales.dat)"

# Horizontal guides every 20 units, labelled on the left.
for v = 0 to highest step 20
  y = bottom - v * (bottom - top) / highest
  @line left, y, win_width - 30, y, mkrgb(220, 220, 220)
  @textout 20, y - 7, black, v
next

for m = 0 to months - 1
  x = left + m * width
  y = bottom - sales(m) * (bottom - top) / highest
  @fillrect x + 6, y, x + width - 6, bottom, mkrgb(60 + m * 15, 130, 220 - m * 12)
  @rect x + 6, y, x + width - 6, bottom, black
  @textout x + 8, y - 16, black, sales(m)
  @textout x + width / 2 - 6, bottom + 8, black, m + 1
next
@line left, bottom, win_width - 30, bottom, black
@line left, bottom, left, top - 10, black
