# expressions.bas - literals, operators, functions and constants.
# Every value is a double.

# Whole numbers may carry a radix letter: b, o, d or h.
@print "0FFh = "; 0FFh; ", 1010b = "; 1010b; ", 17o = "; 17o; ", 'A' = "; 'A'

# ^ is the power. It binds tighter than * and works from the left;
# a sign belongs to its number first.
@print "2^3^2 = "; 2^3^2; ", -2^2 = "; -2^2; ", 2*3^2 = "; 2*3^2

# A single = compares; <> and != both mean "not equal". A comparison is 1 or 0.
x = 7
@print "x = 7: "; x = 7; ", x <> 7: "; x <> 7; ", 1 < 2 < 3: "; 1 < 2 < 3

# & | ~ combine 32-bit whole numbers (~ is the exclusive or); ! is logical not.
@print "12 & 10 = "; 12 & 10; ", 12 | 10 = "; 12 | 10; ", 12 ~ 10 = "; 12 ~ 10; ", !5 = "; !5
@print "1 << 4 = "; 1 << 4; ", -1 >> 28 = "; -1 >> 28

# The remainder keeps the sign of the left side.
@print "7 % 3 = "; 7 % 3; ", -7 % 3 = "; -7 % 3

rem Built-in functions take their arguments in parentheses.
rem Doubles carry rounding errors: sin(pi / 6) is not quite 0.5.
@print "sqrt(2) = "; sqrt(2); ", hypot(3, 4) = "; hypot(3, 4); ", gcm(84, 36) = "; gcm(84, 36)
@print "sin(pi / 6) = "; sin(pi / 6); ", deg(atan2(1, 1)) = "; deg(atan2(1, 1))
@print "lottery odds: 1 in "; cmb(49, 6); ", dnl(1.96) = "; int(dnl(1.96) * 1e6 + 0.5) / 1e6

# Unit constants convert into metres, square metres, cubic metres and kilograms.
@print "a marathon is "; 42195 / mile; " miles, 6 feet are "; 6 * foot; " m"
