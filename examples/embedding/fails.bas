# the third pass divides by zero
for n = 1 to 5
  q = 1 / (3 - n)
  @show "1 /", 3 - n, "=", q
next
