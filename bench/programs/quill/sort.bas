# Bubble sort of 1,000 numbers: array elements swapped in nested loops.
n = 1000
dim a(1000)
x = 1
for i = 0 to n - 1
  x = (x * 7919 + 13) % 65521
  a(i) = x
next
for i = 0 to n - 2
  for j = 0 to n - 2 - i
    if a(j) > a(j + 1) then
      t = a(j)
      a(j) = a(j + 1)
      a(j + 1) = t
    endif
  next
next
s = 0
for i = 0 to n - 1
  s = (s + a(i) * (i + 1)) % 99991
next
@print s
