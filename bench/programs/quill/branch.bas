# If/else blocks in an inner loop.
s = 0
for i = 1 to 600
  for j = 1 to 1000
    if (i + j) % 3 = 0 then
      s = s + j
    else
      if j % 2 = 0 then
        s = s + 1
      else
        s = s + 2
      endif
    endif
  next
  s = s % 99991
next
@print s
