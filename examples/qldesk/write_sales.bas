# write_sales.bas - writes sales.dat, the data that barchart.bas draws: the
# number of months, then one value per month. The file goes beside this
# program (qldesk runs programs in their own directory).

data 12
data 31, 45, 52, 48, 60, 75, 83, 80, 66, 58, 40, 37.5

read months
@open "sales.dat" for output as 1
@write 1, months
for m = 1 to months
  read amount
  @write 1, amount
next
@close 1
