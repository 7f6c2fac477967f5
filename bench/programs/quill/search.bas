# Smallest divisors by trial division: a break out of the inner loop.
s = 0
for i = 3 to 40000
  d = i
  for j = 2 to i
    if j * j > i then
      break
    endif
    if i % j = 0 then
      d = j
      break
    endif
  next
  s = (s + d) % 99991
next
@print s
