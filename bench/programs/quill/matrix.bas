# Nested loops over a two-dimensional array: fill it, then sum it ten times.
n = 300
dim m(300, 300)
for i = 0 to n - 1
  for j = 0 to n - 1
    m(i, j) = (i * j + i + j) % 17
  next
next
s = 0
for k = 1 to 10
  for i = 0 to n - 1
    for j = 0 to n - 1
      s = (s + m(i, j) * k) % 99991
    next
  next
next
@print s
