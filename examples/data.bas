# data.bas - data, read, restore and skip.
# The items of all data statements form one list in program order;
# read takes the next item, wherever the program happens to be.

# Average daily temperatures of a year, in degrees Celsius.
$temperatures
data 5.2, 6.1, 9.3, 13.0, 17.2, 20.4
data 22.8, 23.4, 19.8, 14.6, 9.7, 6.4

dim temperature(12)
sum = 0: warmest = 0
for month = 0 to 11
  read temperature(month)
  sum = sum + temperature(month)
  if temperature(month) > temperature(warmest) then warmest = month
next
@print "mean "; int(sum / 12 * 10 + 0.5) / 10; " degrees, warmest in month "; warmest + 1

# One star per degree, rounded.
for month = 0 to 11
  @print insspc 2 - (month >= 9); month + 1; " |";
  for star = 1 to temperature(month) + 0.5
    @print chr '*';
  next
  @print
next

# restore goes back to the first data statement at or after a label;
# skip passes over items.
restore temperatures
skip 6
read july
@print "July: "; july

# Items are expressions, worked out when they are read.
x = 3
restore powers
read square, cube
@print "x = "; x; ": x^2 = "; square; ", x^3 = "; cube
end

# Data statements count wherever they stand, even after end.
$powers
data x * x, x * x * x
