# Counting loop: integer arithmetic on a running total.
s = 0
for i = 1 to 2000000
  s = (s + (i * 7) % 13 + i * 3) % 99991
next
@print s
