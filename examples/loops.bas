# loops.bas - for ... next with step, break and continue, and block ifs.

# The loop variable is tested before each pass; next adds the step.
for i = 1 to 10 step 3
  @print i; " ";
next
@print "(after the loop i is "; i; ")"

# Counting down needs a negative step.
for i = 3 to 1 step -1
  @print i; "... ";
next
@print "lift-off"

# continue goes on with the next pass, break leaves the loop.
# Both take an optional condition.
for n = 1 to 100
  continue n % 2 = 0
  break n > 9
  @print n; " ";
next
@print "(the odd numbers below 10)"

# With a step of 0 the loop never reaches its limit: only break ends it.
# Here it follows the Collatz sequence from 27 down to 1.
n = 27: steps = 0: highest = n
for forever = 0 to 1 step 0
  break n = 1
  if n % 2 = 0 then
    n = n / 2
  else
    n = 3 * n + 1
  endif
  steps = steps + 1
  highest = max(highest, n)
next
@print "27 reaches 1 after "; steps; " steps, climbing as high as "; highest

# Nested loops: a small multiplication table.
for row = 1 to 5
  for column = 1 to 5
    product = row * column
    @print insspc 3 - (product >= 10); product;
  next
  @print
next
