# subroutines.bas - labels, goto, gosub and return, on ... gosub.
# Variables belong to the whole program, so a subroutine takes its
# arguments and leaves its results in variables.

a = 1071: b = 462
@print "the greatest common divisor of "; a; " and "; b; " is ";
gosub gcd
@print a; " (the built-in gcm agrees: "; gcm(1071, 462); ")"

# on picks a label from its list by a number counted from 0.
for day = 0 to 6
  on day gosub weekday, weekday, weekday, weekday, weekday, weekend, weekend
next
@print

# A single-line if can jump to a label.
n = 3
$countdown
  @print n; " ";
  n = n - 1
  if n > 0 then $countdown
@print "go!"
end

# Euclid's algorithm: leaves the greatest common divisor in a.
$gcd
  return b = 0
  t = a % b: a = b: b = t
  goto gcd

$weekday
  @print "work ";
  return
$weekend
  @print "rest ";
  return
