# Reading data items over and over.
s = 0
for r = 1 to 40000
  restore
  for k = 1 to 20
    read v
    s = (s + v * k) % 99991
  next
next
@print s
data 3, 1, 4, 1, 5, 9, 2, 6, 5, 3
data 5, 8, 9, 7, 9, 3, 2, 3, 8, 4
